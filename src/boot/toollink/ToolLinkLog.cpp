/*
 * Sends log lines to the host's panel or the console, and escapes control bytes in text bound for
 * them.
 */
#include "boot/toollink/ToolLinkLog.h"

#include "base/Log.h"

namespace boot {

void LinkLog::operator()(const std::string& line) const {
    if (panel_) panel_(line);
    else base::logLine(line);
}

void LinkLog::console(std::string_view line) { base::logLine(line); }

std::string printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and pass unchanged; a line
        // feed becomes \x0A.
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace boot
