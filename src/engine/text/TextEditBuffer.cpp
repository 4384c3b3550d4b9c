/*
 * Edits a field's text by whole letters, keeping committed text apart from the composition.
 * Incoming strings pass through clipped(), which repairs the UTF-8 and cuts to the letter limit,
 * so counting and deleting work on well-formed text. The returned Change tells the caller whether
 * to redraw, report new text or handle return.
 */
#include "engine/text/TextEditBuffer.h"

#include "engine/platform/KeyCodes.h"
#include "base/Utf8.h"

namespace engine {

namespace {

constexpr std::string_view kBullet = "\u25CF";

std::string sanitised(std::string_view utf8) {
    std::string out;
    for (const base::DecodedChar& ch : base::decodeUtf8(utf8)) base::appendUtf8(out, ch.code);
    return out;
}

}  // namespace

TextEditBuffer::Change TextEditBuffer::handle(const TextEvent& event) {
    if (event.composing) {
        setComposition(event.text);
        return Change::Composition;
    }
    const std::string before = text_;
    composition_.clear();
    insert(event.text);
    // At the letter limit nothing may be added, yet the cleared composition still has to be
    // redrawn.
    return text_ != before ? Change::Text : Change::Composition;
}

TextEditBuffer::Change TextEditBuffer::handle(const KeyEvent& event) {
    if (!event.pressed) return Change::None;
    switch (event.code) {
    case KeyCode::Backspace:
        return backspace() ? Change::Text : Change::None;
    case KeyCode::Return:
    case KeyCode::KpEnter:
    case KeyCode::Enter:
        return composition_.empty() ? Change::Return : Change::None;
    default:
        return Change::None;
    }
}

std::string TextEditBuffer::clipped(std::string_view utf8, std::size_t lettersUsed) const {
    std::string clean = sanitised(utf8);
    if (maxLength_ <= 0) return clean;
    const std::size_t limit = static_cast<std::size_t>(maxLength_);
    // The comparison keeps the unsigned subtraction from wrapping. With limit 5 and 3 letters
    // used, room is 2, and two Hangul syllables keep 6 bytes.
    const std::size_t room = lettersUsed >= limit ? 0 : limit - lettersUsed;
    clean.resize(base::utf8PrefixBytes(clean, room));
    return clean;
}

void TextEditBuffer::insert(std::string_view utf8) { text_ += clipped(utf8, base::utf8Length(text_)); }

void TextEditBuffer::setComposition(std::string_view utf8) { composition_ = clipped(utf8, base::utf8Length(text_)); }

bool TextEditBuffer::backspace() {
    if (!composition_.empty() || text_.empty()) return false;
    std::size_t start = 0;
    // Steps by whole characters, leaving start at the last one: in "aé" it ends at 1, and both
    // bytes of é go.
    for (std::size_t i = 0; i < text_.size(); i += base::decodeUtf8At(text_, i).length) start = i;
    text_.erase(start);
    return true;
}

void TextEditBuffer::setText(std::string_view utf8) {
    composition_.clear();
    text_ = clipped(utf8, 0);
}

void TextEditBuffer::setMaxLength(int letters) {
    maxLength_ = letters;
    text_ = clipped(text_, 0);
    // The text is cut first and the composition gets what is left: limit 4 with 3 letters of text
    // leaves 1.
    composition_ = clipped(composition_, base::utf8Length(text_));
}

std::string TextEditBuffer::display() const {
    if (!password_) return text_ + composition_;
    std::string out;
    for (std::size_t n = base::utf8Length(text_) + base::utf8Length(composition_); n > 0; --n) out += kBullet;
    return out;
}

}  // namespace engine
