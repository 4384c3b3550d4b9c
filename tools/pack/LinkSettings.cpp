/*
 * Reads a table of named addresses and writes their values into text wherever a "${links." mark
 * stands. readLinks() loads the file and hands it to parseLinks(), which checks the names, fills
 * in references between values and then checks the filled values; fillLinks() applies the finished
 * table to other text. Both go through fill(), which reports the first unknown name with its
 * offset and leaves the wording of the error to its caller.
 */
#include "pack/LinkSettings.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "native/StringFile.h"

namespace pack {
namespace {

bool plainAddressCharacter(unsigned char c) {
    // Bytes from 0x80 up pass, so UTF-8 text is accepted. The parameter must be unsigned: as
    // negative chars those bytes would fail the first comparison.
    return c > 0x20 && c != 0x7F && c != '"' && c != '\\' && c != '\'' && c != '`';
}

// Gives the reason for a refusal, so an empty result means the value is good.
std::optional<std::string> checkValue(const std::string& name, const std::string& value) {
    if (name == "package") {
        const bool ok = !value.empty() && std::all_of(value.begin(), value.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '.' || c == '_';
        });
        if (!ok) return "\"package\" is an app package id: letters, digits, '.' and '_'";
        return std::nullopt;
    }
    if (!value.starts_with("https://") || value.size() == 8)
        return "\"" + name + "\" is not an https:// address";
    if (!std::all_of(value.begin(), value.end(), [](unsigned char c) { return plainAddressCharacter(c); }))
        return "\"" + name + "\" holds a blank, a quote, a backslash or a control character";
    return std::nullopt;
}

bool validName(std::string_view name) {
    // all_of is true for an empty range, hence the separate test for an empty name. As '|' and '}'
    // are not allowed, a name cannot be confused with the "|url" suffix or the end of a mark.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_';
    });
}

// The value form-encoded for a query (letters, digits and "-._~" stay, a blank is "+").
std::string formEncoded(std::string_view value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            // Each byte is encoded by itself: '/' is 0x2F and becomes "%2F", and a three-byte
            // UTF-8 character becomes three such groups.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Replaces each ${links.NAME} (${links.NAME|url}: the value form-encoded); `unknown` gets the first
// name that `links` lacks and its offset.
std::string fill(std::string_view text, const Links& links, std::optional<std::pair<std::string, size_t>>& unknown) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    // The search runs over the source text and resumes at `at`, behind the last mark, so a value
    // that was put in is not searched for marks again.
    for (size_t pos = text.find(kLinkMark); pos != std::string_view::npos; pos = text.find(kLinkMark, at)) {
        out.append(text.substr(at, pos - at));
        const size_t start = pos + kLinkMark.size();
        const size_t close = text.find('}', start);
        // Without a closing '}' the name is left empty, and the branch below reports it as
        // unknown.
        std::string name(text.substr(start, close == std::string_view::npos ? 0 : close - start));
        const bool encoded = name.ends_with(kUrlSuffix);
        // "store|url" is 9 characters; cutting the 4 of the suffix leaves "store" for the lookup.
        if (encoded) name.resize(name.size() - kUrlSuffix.size());
        auto it = links.find(name);
        if (close == std::string_view::npos || it == links.end()) {
            if (!unknown) unknown = {close == std::string_view::npos ? std::string() : name, pos};
            // An unknown mark is copied as it stands and the scan goes on right behind it. Both
            // callers discard the text once `unknown` is set.
            out.append(text.substr(pos, kLinkMark.size()));
            at = start;
            continue;
        }
        out += encoded ? formEncoded(it->second) : it->second;
        at = close + 1;
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace

std::variant<Links, std::string> parseLinks(std::string_view json, const std::string& file) {
    // With these arguments a syntax error gives a discarded value instead of an exception; that is
    // no object either, so the next line catches both cases.
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (!j.is_object()) return file + ": not a JSON object";
    // All values are collected before any is filled, so a value may refer to a name that comes
    // later in the file.
    Links raw;
    for (const auto& [key, value] : j.items()) {
        if (!validName(key)) return file + ": \"" + key + "\" is no link name (letters, digits and '_')";
        if (!value.is_string()) return file + ": \"" + key + "\" is not a text";
        raw[key] = value.get<std::string>();
    }
    Links links;
    for (const auto& [key, value] : raw) {
        std::optional<std::pair<std::string, size_t>> unknown;
        // A reference to a value that refers on is refused rather than followed.
        Links plain;
        // If a names b and b names "package", b is filled but a is refused, because b is not in
        // this table. A value naming itself is refused the same way, so no cycle can arise.
        for (const auto& [k, v] : raw)
            if (v.find(kLinkMark) == std::string::npos) plain.emplace(k, v);
        std::string filled = fill(value, plain, unknown);
        if (unknown) return file + ": \"" + key + "\" names \"" + unknown->first + "\", which is no plain link";
        // Checked after filling, so the rules hold for the address that is finally written out,
        // including the parts taken from another link.
        if (auto bad = checkValue(key, filled)) return file + ": " + *bad;
        links.emplace(key, std::move(filled));
    }
    return links;
}

std::variant<Links, std::string> readLinks(const std::filesystem::path& file) {
    std::error_code ec;
    // A missing file gives an empty table, with which fillLinks() then reports any mark in a text
    // as unknown.
    if (!std::filesystem::exists(file, ec)) return Links{};
    auto text = native::FILE_LoadString(file.string());
    if (!text) return file.string() + ": cannot be read";
    return parseLinks(*text, file.string());
}

std::variant<std::string, std::string> fillLinks(std::string_view text, const Links& links, const std::string& file) {
    std::optional<std::pair<std::string, size_t>> unknown;
    std::string out = fill(text, links, unknown);
    if (unknown) {
        const long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(unknown->second), '\n');
        // Both alternatives are std::string, so the position alone tells them apart: index 1 is
        // the error, index 0 the text. Callers have to ask index(), not the type.
        return std::variant<std::string, std::string>(
            std::in_place_index<1>, file + ":" + std::to_string(line) + ": no link \"" + unknown->first + "\" in links.json");
    }
    return std::variant<std::string, std::string>(std::in_place_index<0>, std::move(out));
}

}  // namespace pack
