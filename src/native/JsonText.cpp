/*
 * Converts texts, names and numbers to JSON forms that can be read back, and wraps what plain JSON
 * cannot hold. textToJson and numberToJson write single-entry objects that scalarFromJson
 * recognises, while nameToKey and nameFromKey do the same for object keys with a prefix. All the
 * byte encodings go through base64Encode and base64Decode, which add length and form checks around
 * OpenSSL's block functions.
 */
#include "native/JsonText.h"

#include <cmath>

#include <openssl/evp.h>

#include "base/Utf8.h"

namespace native {

nlohmann::json textToJson(const std::string& text) {
    if (base::isValidUtf8(text)) return text;
    return nlohmann::json{{"$bytes", base64Encode(text)}};
}

static bool needsBytesKey(std::string_view name) {
    // A valid name that happens to start with the prefix must be encoded as well, or nameFromKey
    // could take it for an encoded one.
    return name.starts_with(kBytesKeyPrefix) || !base::isValidUtf8(name);
}

std::string nameToKey(std::string_view name) {
    if (!needsBytesKey(name)) return std::string(name);
    return std::string(kBytesKeyPrefix) + base64Encode(name);
}

std::string nameFromKey(std::string_view key) {
    // A decoded name counts only if nameToKey would have encoded it: "`bytes:YWJj" spells "abc",
    // which needs no encoding, so that key is returned as it stands.
    if (key.starts_with(kBytesKeyPrefix))
        if (auto name = base64Decode(key.substr(kBytesKeyPrefix.size())); name && needsBytesKey(*name)) return *name;
    return std::string(key);
}

nlohmann::json numberToJson(double n) {
    // The JSON library would write a non-finite number as null, which loses which one it was.
    if (std::isfinite(n)) return n;
    return nlohmann::json{{"$number", std::isnan(n) ? "nan" : (n < 0 ? "-inf" : "inf")}};
}

std::optional<JsonScalar> scalarFromJson(const nlohmann::json& j) {
    if (j.is_number()) return JsonScalar{JsonScalar::Kind::Number, j.get<double>(), {}, false};
    if (j.is_string()) return JsonScalar{JsonScalar::Kind::Text, 0, j.get<std::string>(), false};
    if (j.is_boolean()) return JsonScalar{JsonScalar::Kind::Bool, 0, {}, j.get<bool>()};
    if (!j.is_object() || j.size() != 1) return std::nullopt;
    if (auto b = j.find("$bytes"); b != j.end() && b->is_string()) {
        auto bytes = base64Decode(b->get_ref<const std::string&>());
        if (!bytes) return std::nullopt;
        return JsonScalar{JsonScalar::Kind::Text, 0, std::move(*bytes), false};
    }
    if (auto m = j.find("$number"); m != j.end() && m->is_string()) {
        const auto& s = m->get_ref<const std::string&>();
        double v;
        if (s == "inf") v = INFINITY;
        else if (s == "-inf") v = -INFINITY;
        else if (s == "nan") v = NAN;
        else return std::nullopt;
        return JsonScalar{JsonScalar::Kind::Number, v, {}, false};
    }
    return std::nullopt;
}

std::string base64Encode(std::string_view bytes) {
    // Four characters for each started group of three bytes: 4 bytes give 4 * (6 / 3) = 8. The
    // encoder also writes a closing zero, which lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

static bool isBase64Digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Only the canonical form: the decoder underneath skips white space and accepts stray padding.
static bool isCanonicalBase64(std::string_view text) {
    // At most two "=" count as padding; a third is then met by the digit test and refused.
    size_t pad = 0;
    while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
    for (size_t i = 0; i + pad < text.size(); ++i)
        if (!isBase64Digit(text[i])) return false;
    return true;
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0 || !isCanonicalBase64(text)) return std::nullopt;
    std::string out(3 * (text.size() / 4), '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    size_t pad = 0;
    if (!text.empty() && text.back() == '=') ++pad;
    if (text.size() > 1 && text[text.size() - 2] == '=') ++pad;
    // The decoder counts padding as zero bytes: "QQ==" returns 3, and taking off the two pads
    // leaves the single byte "A".
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

}  // namespace native
