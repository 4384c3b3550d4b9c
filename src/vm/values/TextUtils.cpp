/*
 * Splits, tests, joins and form-encodes byte strings without regard to locale. Extension stripping
 * and form encoding share one ASCII-only test for letters and digits, and joining leaves the text
 * form of each element to Value.
 */
#include "vm/values/TextUtils.h"

namespace vm {

std::vector<std::string> explode(std::string_view text, std::string_view separator) {
    if (text.size() == 1 || separator.empty()) return {std::string(text)};
    std::vector<std::string> out;
    size_t pos = 0;
    for (;;) {
        size_t at = text.find(separator, pos);
        if (at == std::string_view::npos) {
            // The rest is kept even when empty: "a,," split at ',' gives "a", "" and "".
            out.emplace_back(text.substr(pos));
            return out;
        }
        out.emplace_back(text.substr(pos, at - pos));
        pos = at + 1;
    }
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool endsWith(std::string_view text, std::string_view suffix) {
    if (suffix.empty()) return true;
    // With a longer suffix the subtraction below would wrap around.
    if (suffix.size() > text.size()) return text == suffix;
    return text.substr(text.size() - suffix.size()) == suffix;
}

static bool isAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string StripExtension(std::string_view text) {
    size_t i = text.size();
    while (i > 0 && isAlnum(static_cast<unsigned char>(text[i - 1]))) --i;
    // "a.txt" stops at i = 2 and gives "a"; ".txt" stops at 1 and is kept.
    if (i == text.size() || i < 2 || text[i - 1] != '.') return std::string(text);
    return std::string(text.substr(0, i - 1));
}

std::string implode(const std::vector<Value>& list, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        const Value& v = list[i];
        if (!v.isText() && !v.isNumber())
            throw ScriptError(std::string("invalid value (a ") + kindName(v.kind()) + ") at index " +
                              std::to_string(i + 1) + " in table for 'implode'");
        if (i) out.append(separator);
        out += v.toText();
    }
    return out;
}

std::optional<std::string> urlencode(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text->size() * 3);
    // The byte must be unsigned for the shift to index hex: 0xE9 gives 14 and 9, so %E9.
    for (unsigned char c : *text) {
        if (c == '\n') out += "%0D%0A";
        else if (c == ' ') out += '+';
        else if (isAlnum(c)) out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace vm
