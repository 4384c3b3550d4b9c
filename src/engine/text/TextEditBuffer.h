#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/platform/InputEvents.h"

namespace engine {

// The text of an input field while it is edited: committed text, the input method's composition
// (a Korean syllable being formed), a letter limit and hidden display. Letters are characters.
class TextEditBuffer {
public:
    enum class Change { None, Text, Composition, Return };

    // Committed text is added, composed text replaces the composition. Text is cut to the letter
    // limit; bad UTF-8 becomes U+FFFD.
    Change handle(const TextEvent& event);
    // Presses of backspace and return; other keys are left alone.
    Change handle(const KeyEvent& event);

    void insert(std::string_view utf8);
    void setComposition(std::string_view utf8);
    // Removes the last whole letter; while composing, the input method owns the key.
    bool backspace();

    void setText(std::string_view utf8);
    const std::string& text() const { return text_; }
    const std::string& composition() const { return composition_; }
    // What the field shows: the text and the composition, or a bullet per letter in password mode.
    std::string display() const;

    void setMaxLength(int letters);  // 0 or less: no limit
    int maxLength() const { return maxLength_; }
    void setPasswordMode(bool on) { password_ = on; }
    bool passwordMode() const { return password_; }

private:
    std::string clipped(std::string_view utf8, std::size_t lettersUsed) const;

    std::string text_;
    std::string composition_;
    int maxLength_ = 0;
    bool password_ = false;
};

}  // namespace engine
