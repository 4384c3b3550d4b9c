#pragma once
// The one UTF-8 reader: decoding with bad bytes replaced, validity, letters, cutting.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base {

inline constexpr char32_t kReplacementChar = 0xFFFD;

struct DecodedChar {
    char32_t code;       // kReplacementChar for a byte that starts no valid sequence
    std::size_t offset;  // byte offset in the source text
    std::size_t length;  // bytes consumed (1 for a bad byte)
};

// Decodes one character at offset; overlong forms, surrogates and values past U+10FFFF count as bad bytes.
DecodedChar decodeUtf8At(std::string_view text, std::size_t offset);

std::vector<DecodedChar> decodeUtf8(std::string_view text);

void appendUtf8(std::string& out, char32_t code);

// Number of characters, a bad byte counting as one.
std::size_t utf8Length(std::string_view text);

// Byte length of the first `count` characters.
std::size_t utf8PrefixBytes(std::string_view text, std::size_t count);

// True when every byte belongs to a valid sequence.
bool isValidUtf8(std::string_view text);

// The characters as separate strings; a bad byte is a piece of its own.
std::vector<std::string> splitUtf8Characters(std::string_view text);

// The longest prefix of at most maxBytes bytes that ends at a whole character.
std::string_view cutUtf8(std::string_view text, std::size_t maxBytes);

}  // namespace base
