/*
 * Keeps the text of an edit field and the unfinished composition of an input method, fed by SDL
 * events. handle tells its caller what kind of change an event made. New text and compositions
 * pass through clipped, which re-encodes them and cuts them to the letters still free, so
 * committed text takes room before the composition does.
 */
#include "engine/TextEditBuffer.h"

#include <SDL.h>

#include "engine/Utf8.h"

namespace engine {

namespace {

constexpr std::string_view kBullet = "\u25CF";

std::string sanitised(std::string_view utf8) {
    std::string out;
    for (const DecodedChar& ch : decodeUtf8(utf8)) appendUtf8(out, ch.code);
    return out;
}

}  // namespace

TextEditBuffer::Change TextEditBuffer::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_TEXTINPUT: {
        const std::string before = text_;
        // The committed text replaces the composition, which goes even when the field is full and
        // nothing is inserted; that case reports Composition.
        composition_.clear();
        insert(event.text.text);
        return text_ != before ? Change::Text : Change::Composition;
    }
    case SDL_TEXTEDITING:
        setComposition(event.edit.text);
        return Change::Composition;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_BACKSPACE) return backspace() ? Change::Text : Change::None;
        if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
            // During composition, Return is not reported, so it cannot submit a half-typed word.
            return composition_.empty() ? Change::Return : Change::None;
        }
        return Change::None;
    default:
        return Change::None;
    }
}

std::string TextEditBuffer::clipped(std::string_view utf8, std::size_t lettersUsed) const {
    std::string clean = sanitised(utf8);
    if (maxLength_ <= 0) return clean;
    const std::size_t limit = static_cast<std::size_t>(maxLength_);
    // With a limit of 5 and 3 letters used, 2 more fit. The test avoids unsigned wrap-around when
    // the text is already over the limit.
    const std::size_t room = lettersUsed >= limit ? 0 : limit - lettersUsed;
    clean.resize(utf8PrefixBytes(clean, room));
    return clean;
}

void TextEditBuffer::insert(std::string_view utf8) { text_ += clipped(utf8, utf8Length(text_)); }

void TextEditBuffer::setComposition(std::string_view utf8) { composition_ = clipped(utf8, utf8Length(text_)); }

bool TextEditBuffer::backspace() {
    if (!composition_.empty() || text_.empty()) return false;
    std::size_t start = 0;
    // Walks forward to the start of the last character: in "a가" start ends at 1, so all three
    // bytes of the second letter go.
    for (std::size_t i = 0; i < text_.size(); i += decodeUtf8At(text_, i).length) start = i;
    text_.erase(start);
    return true;
}

void TextEditBuffer::setText(std::string_view utf8) {
    composition_.clear();
    text_ = clipped(utf8, 0);
}

void TextEditBuffer::setMaxLength(int letters) {
    maxLength_ = letters;
    // Text first: the composition's room depends on the shortened text.
    text_ = clipped(text_, 0);
    composition_ = clipped(composition_, utf8Length(text_));
}

std::string TextEditBuffer::display() const {
    if (!password_) return text_ + composition_;
    std::string out;
    for (std::size_t n = utf8Length(text_) + utf8Length(composition_); n > 0; --n) out += kBullet;
    return out;
}

}  // namespace engine
