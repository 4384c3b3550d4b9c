/*
 * Connects an edit buffer to a label and to the input system. edit() passes an event to the
 * buffer, refresh() puts the buffer's display string into the label, and notify() tells the owner
 * last. setEnableIME() switches the focus; while focused, listen() keeps a text focus and a key
 * listener at the dispatcher, if one is attached.
 */
#include "engine/text/TextInput.h"

#include <SDL.h>

#include "engine/platform/InputDispatcher.h"

namespace engine {

TextInput::Ptr TextInput::create(std::shared_ptr<TextSystem> text, std::string placeholder, std::string font,
                                 float size) {
    return std::make_shared<TextInput>(std::move(text), std::move(placeholder), std::move(font), size);
}

// The base is built first, from a copy of placeholder; only then is the string moved into the
// member.
TextInput::TextInput(std::shared_ptr<TextSystem> text, std::string placeholder, std::string font, float size)
    : Label(std::move(text), placeholder, std::move(font), size, {}), placeholder_(std::move(placeholder)) {}

TextInput::~TextInput() {
    if (!focused_) return;
    // Asked before listen(false), which resets focusId_. The registered handlers capture this, so
    // they must go before the field does.
    const bool holder = !input_ || input_->holdsTextFocus(focusId_);
    listen(false);
    if (holder) SDL_StopTextInput();
}

void TextInput::attachInput(InputDispatcher* input) {
    // The old dispatcher must be released before input_ changes. It is a bare pointer, so a
    // focused field has to be detached before its dispatcher dies.
    if (focused_) listen(false);
    input_ = input;
    if (focused_) listen(true);
}

void TextInput::listen(bool on) {
    if (!input_) return;
    if (on) {
        focusId_ = input_->setTextFocus([this](const TextEvent& e) { handleEvent(e); });
        // Keys only while the text focus is this field's: a field focused later takes them.
        keyId_ = input_->addKeyListener([this](const KeyEvent& e) {
            if (input_->holdsTextFocus(focusId_)) handleEvent(e);
        });
        return;
    }
    input_->releaseTextFocus(focusId_);
    input_->removeListener(keyId_);
    focusId_ = keyId_ = 0;
}

void TextInput::refresh() {
    std::string shown = buffer_.display();
    // Calls the base version by name: the virtual setString() would write the shown text back into
    // the buffer and recurse.
    Label::setString(shown.empty() ? placeholder_ : std::move(shown));
}

void TextInput::setString(std::string utf8) {
    buffer_.setText(utf8);
    refresh();
}

void TextInput::setPlaceholder(std::string utf8) {
    placeholder_ = std::move(utf8);
    refresh();
}

void TextInput::setMaxLength(int letters) {
    buffer_.setMaxLength(letters);
    refresh();
}

void TextInput::setPasswordMode(bool on) {
    buffer_.setPasswordMode(on);
    refresh();
}

void TextInput::setEnableIME(bool on) {
    if (on == focused_) return;
    // Another field may hold the system's text entry by now.
    const bool holder = !input_ || input_->holdsTextFocus(focusId_);
    focused_ = on;
    listen(on);
    if (on) {
        SDL_StartTextInput();
        return;
    }
    if (holder) SDL_StopTextInput();
    if (!buffer_.composition().empty()) {
        const std::string before = buffer_.text();
        // Inserted before clearing, or the composed letters would be lost.
        buffer_.insert(buffer_.composition());
        buffer_.setComposition("");
        refresh();
        if (buffer_.text() != before) notify(onChange_);
    }
}

// Runs a copy of the callback: it may drop the field, and the callback with it.
void TextInput::notify(const Callback& callback) {
    if (!callback) return;
    auto run = callback;
    // Copied because the callback may destroy buffer_.
    const std::string text = buffer_.text();
    run(text);
}

template <class Event>
bool TextInput::edit(const Event& event) {
    if (!focused_) return false;
    const TextEditBuffer::Change change = buffer_.handle(event);
    switch (change) {
    case TextEditBuffer::Change::None:
        return false;
    case TextEditBuffer::Change::Return:
        notify(onReturn_);
        return true;
    case TextEditBuffer::Change::Composition:
        refresh();
        return true;
    case TextEditBuffer::Change::Text:
        refresh();
        // Comes last, as the callback may destroy this field; no member is touched afterwards.
        notify(onChange_);
        return true;
    }
    return false;
}

bool TextInput::handleEvent(const TextEvent& event) { return edit(event); }
bool TextInput::handleEvent(const KeyEvent& event) { return edit(event); }

// Commits a pending composition too, so onChange_ may run from here.
void TextInput::onExit() { setEnableIME(false); }

}  // namespace engine
