/*
 * Reads and builds the headers of frames, and reads the small decimal fields inside payloads. The
 * functions keep no state, and parseFrameHeader() wants the complete header, so the caller has to
 * gather its bytes first. The size is returned as read, with no limit applied here.
 */
#include "boot/toollink/ToolLinkFrame.h"

namespace boot {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<FrameHeader> parseFrameHeader(std::string_view header) {
    if (header.size() != kHeaderBytes) return std::nullopt;
    std::string_view field = header.substr(kOrderBytes);
    if (!isDigit(field[0])) return std::nullopt;
    FrameHeader h;
    h.order = std::string(header.substr(0, kOrderBytes));
    for (char c : field) {
        if (!isDigit(c)) break;
        h.size = h.size * 10 + static_cast<uint64_t>(c - '0');  // 11 digits fit in 64 bits
    }
    return h;
}

std::string encodeFrame(std::string_view order, std::string_view payload) {
    std::string size = std::to_string(payload.size());
    std::string out;
    out.reserve(kHeaderBytes + payload.size());
    out.append(order);
    out.append(size);
    // A 5-byte payload gives "5" and ten spaces; the comparison keeps the unsigned subtraction
    // from wrapping.
    out.append(kSizeBytes > size.size() ? kSizeBytes - size.size() : 0, ' ');
    out.append(payload);
    return out;
}

std::optional<uint32_t> parseFieldNumber(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && isBlank(field[i])) ++i;
    size_t digits = 0;
    uint32_t value = 0;
    while (i < field.size() && isDigit(field[i])) {
        // A 4-byte field gives at most 9999.
        value = value * 10 + static_cast<uint32_t>(field[i] - '0');
        ++i;
        ++digits;
    }
    while (i < field.size() && isBlank(field[i])) ++i;
    // " 12 " gives 12, while blanks alone or "1 2" give none, since the scan then finds no digit
    // or stops before the end.
    if (digits == 0 || i != field.size()) return std::nullopt;
    return value;
}

}  // namespace boot
