/*
 * Turns UTF-8 bytes into code points and back. The functions that read text walk it through
 * decodeUtf8At and move on by the length it returns, which is at least 1 even for a bad byte, so
 * such a walk ends on malformed input too. appendUtf8 goes the other way, one code point at a
 * time. Nothing is kept between calls.
 */
#include "base/Utf8.h"

namespace base {

// The offset must be below text.size(): the lead byte is read before any bounds check, and the
// loops below test this first.
DecodedChar decodeUtf8At(std::string_view text, std::size_t offset) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    const unsigned char lead = byte(0);
    // A failed sequence gives up only its lead byte, and decoding resumes at the next one: E2 82
    // 41 yields two bad bytes, then 'A'.
    const DecodedChar bad{kReplacementChar, offset, 1};
    if (lead < 0x80) return {lead, offset, 1};

    std::size_t length;
    char32_t code;
    // The smallest code that needs this length, which exposes overlong forms: C0 80 decodes to 0,
    // below 0x80, and is refused.
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return bad;
    }
    // Must come before the loop, which reads up to length - 1 bytes past the lead.
    if (offset + length > text.size()) return bad;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return bad;
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return bad;
    return {code, offset, length};
}

std::vector<DecodedChar> decodeUtf8(std::string_view text) {
    std::vector<DecodedChar> out;
    // One entry per byte is the upper bound, so the vector never reallocates while it fills.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        out.push_back(decodeUtf8At(text, i));
        i += out.back().length;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t code) {
    // The replacement then takes the three-byte branch and is written as EF BF BD.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = kReplacementChar;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::size_t utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) i += decodeUtf8At(text, i).length;
    return count;
}

std::size_t utf8PrefixBytes(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    // A count beyond the end of the text gives the whole size.
    for (; i < text.size() && count > 0; --count) i += decodeUtf8At(text, i).length;
    return i;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        DecodedChar ch = decodeUtf8At(text, i);
        // The length matters: a U+FFFD properly encoded in the text has the same code but takes
        // three bytes, and is valid.
        if (ch.code == kReplacementChar && ch.length == 1) return false;
        i += ch.length;
    }
    return true;
}

std::vector<std::string> splitUtf8Characters(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = decodeUtf8At(text, i).length;
        out.emplace_back(text.substr(i, length));
        i += length;
    }
    return out;
}

std::string_view cutUtf8(std::string_view text, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t next = end + decodeUtf8At(text, end).length;
        // Two three-byte characters with maxBytes 4 stop here at next = 6, leaving end at 3.
        if (next > maxBytes) break;
        end = next;
    }
    return text.substr(0, end);
}

}  // namespace base
