#pragma once
// The tool link's unit on the TCP stream, both ways: a 4-byte order, an 11-byte decimal size
// (left-aligned, padded with spaces) and that many bytes of payload.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace boot {

constexpr size_t kOrderBytes = 4;
constexpr size_t kSizeBytes = 11;
constexpr size_t kHeaderBytes = kOrderBytes + kSizeBytes;

struct FrameHeader {
    std::string order;
    uint64_t size = 0;
};

// The header from its 15 bytes. The size is the field's leading decimal digits, up to the first other
// byte ("123" and eight spaces is 123); none when the field does not begin with a digit.
std::optional<FrameHeader> parseFrameHeader(std::string_view header);

// Order, size field and payload. The order must be 4 bytes.
std::string encodeFrame(std::string_view order, std::string_view payload);

// The 4-byte decimal numbers inside the "tran" and "ufin" payloads: digits with blanks allowed
// before and after them; none for anything else.
std::optional<uint32_t> parseFieldNumber(std::string_view field);

}  // namespace boot
