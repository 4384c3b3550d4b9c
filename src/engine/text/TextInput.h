#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/text/Label.h"
#include "engine/text/TextEditBuffer.h"

namespace engine {

class InputDispatcher;

// An editable text field: a label that shows the placeholder while the field is empty, and the
// typed text with the input method's composition otherwise. Events reach it through handleEvent
// while it has the focus (setEnableIME).
class TextInput : public Label {
public:
    using Ptr = std::shared_ptr<TextInput>;
    using Callback = std::function<void(const std::string& text)>;

    static Ptr create(std::shared_ptr<TextSystem> text, std::string placeholder, std::string font, float size);
    TextInput(std::shared_ptr<TextSystem> text, std::string placeholder, std::string font, float size);
    ~TextInput() override;

    // The typed text, without the composition.
    void setString(std::string utf8) override;
    std::string string() const override { return buffer_.text(); }
    void setPlaceholder(std::string utf8);
    const std::string& placeholder() const { return placeholder_; }
    void setMaxLength(int letters);
    int maxLength() const { return buffer_.maxLength(); }
    void setPasswordMode(bool on);
    bool passwordMode() const { return buffer_.passwordMode(); }

    // true: takes the focus and starts the system's text entry; false: commits any composition and ends it.
    void setEnableIME(bool on);
    bool hasFocus() const { return focused_; }

    // With a dispatcher, the focused field holds its text focus and hears its keys.
    void attachInput(InputDispatcher* input);

    // Text, composition, backspace and return while focused; true when the field used the event.
    bool handleEvent(const TextEvent& event);
    bool handleEvent(const KeyEvent& event);

    void setOnChange(Callback callback) { onChange_ = std::move(callback); }
    void setOnReturn(Callback callback) { onReturn_ = std::move(callback); }

    // What the label shows now.
    std::string shownText() const { return Label::string(); }

protected:
    void onExit() override;

private:
    void refresh();
    void notify(const Callback& callback);
    template <class Event>
    bool edit(const Event& event);
    void listen(bool on);

    TextEditBuffer buffer_;
    std::string placeholder_;
    bool focused_ = false;
    InputDispatcher* input_ = nullptr;
    std::uint64_t focusId_ = 0, keyId_ = 0;
    Callback onChange_, onReturn_;
};

}  // namespace engine
