/*
 * Converts a text window configuration to JSON and back. Both directions walk the same field lists
 * with a callback object, a Writer or a Reader, whose overload is picked by the field's type, so
 * the keys cannot drift apart. The main fields sit at the top level, and the cursor, name and link
 * block records go under keys of their own. Reading gives either a whole configuration or a
 * message about the first bad value, not a half-filled record.
 */
#include "api/textwindow/DialogConfig.h"

#include "api/textwindow/DialogConfigFields.h"
#include "native/JsonText.h"
#include "vm/values/Value.h"

namespace kova {
namespace {

using nlohmann::json;

// The last parameter takes whatever argument form the field list passes and ignores it. An absent
// field writes no key, so reading the result back leaves it absent again.
struct Writer {
    json& out;
    void operator()(const char* key, const std::optional<double>& v, const auto&) const {
        if (v) out[key] = native::numberToJson(*v);
    }
    void operator()(const char* key, const std::optional<std::string>& v, const auto&) const {
        if (v) out[key] = native::textToJson(*v);
    }
    void operator()(const char* key, const std::optional<bool>& v, const auto&) const {
        if (v) out[key] = *v;
    }
    void operator()(const char* key, const std::optional<std::vector<double>>& v, const auto&) const {
        if (!v) return;
        json list = json::array();
        for (double n : *v) list.push_back(native::numberToJson(n));
        out[key] = std::move(list);
    }
};

// Takes a JSON number or a text that parses as one, so 12 and "12" both give 12. A boolean is
// refused before the text parse.
std::optional<double> scalarNumber(const json& j) {
    auto s = native::scalarFromJson(j);
    if (!s || s->kind == native::JsonScalar::Kind::Bool) return std::nullopt;
    if (s->kind == native::JsonScalar::Kind::Number) return s->number;
    return vm::parseNumericText(s->text);
}

// Reads the fields present; the first unreadable one is named in `error`.
struct Reader {
    const json& in;
    std::string prefix;
    std::string& error;

    // Also null once an error is set: the field list cannot be left midway, so the later callbacks
    // turn into no-ops and the first message is kept.
    const json* field(const char* key) const {
        auto it = in.find(key);
        return it == in.end() || !error.empty() ? nullptr : &*it;
    }
    void fail(const char* key) const { error = "text window configuration: \"" + prefix + key + "\" is unreadable"; }

    void operator()(const char* key, std::optional<double>& v, const auto&) const {
        const json* j = field(key);
        if (!j) return;
        if (!(v = scalarNumber(*j))) fail(key);
    }
    void operator()(const char* key, std::optional<std::string>& v, const auto&) const {
        const json* j = field(key);
        if (!j) return;
        auto s = native::scalarFromJson(*j);
        if (s && s->kind == native::JsonScalar::Kind::Text) v = std::move(s->text);
        else fail(key);
    }
    void operator()(const char* key, std::optional<bool>& v, const auto&) const {
        const json* j = field(key);
        if (!j) return;
        if (j->is_boolean()) v = j->get<bool>();
        else fail(key);
    }
    void operator()(const char* key, std::optional<std::vector<double>>& v, const auto&) const {
        const json* j = field(key);
        if (!j) return;
        if (!j->is_array()) return fail(key);
        std::vector<double> list;
        // Gathered apart and moved into the field at the end, so one bad element leaves the field
        // as it was.
        for (const json& e : *j) {
            auto n = scalarNumber(e);
            if (!n) return fail(key);
            list.push_back(*n);
        }
        v = std::move(list);
    }
};

// A missing key is no error; the nested record just keeps its absent fields. The prefix makes the
// message name the whole path, such as "cursor.width".
template <class Record, class Fields>
std::string readNested(const json& parent, const char* key, Record& out, Fields fields) {
    std::string error;
    auto it = parent.find(key);
    if (it == parent.end()) return error;
    if (!it->is_object()) return "text window configuration: \"" + std::string(key) + "\" is not a record";
    fields(out, Reader{*it, std::string(key) + ".", error});
    return error;
}

}  // namespace

json DialogConfig::toJson() const {
    json out = json::object();
    dialogConfigFields(*this, Writer{out});
    // These three objects are written even when empty, and readNested accepts an empty one.
    json cursorJson = json::object(), nameJson = json::object(), linkJson = json::object();
    dialogCursorFields(cursor, Writer{cursorJson});
    dialogNameFields(name, Writer{nameJson});
    dialogLinkBlockFields(linkBlock, Writer{linkJson});
    out["cursor"] = std::move(cursorJson);
    out["name"] = std::move(nameJson);
    out["linkBlock"] = std::move(linkJson);
    return out;
}

std::variant<DialogConfig, std::string> DialogConfig::fromJson(const json& record) {
    if (!record.is_object()) return std::string("text window configuration: not a record");
    DialogConfig c;
    std::string error;
    dialogConfigFields(c, Reader{record, "", error});
    if (!error.empty()) return error;
    // A function template cannot be passed as an argument by its bare name, so each list is
    // wrapped in a lambda with a fixed record type.
    auto cursor = [](DialogCursorConfig& r, const Reader& read) { dialogCursorFields(r, read); };
    auto name = [](DialogNameConfig& r, const Reader& read) { dialogNameFields(r, read); };
    auto link = [](DialogLinkBlockConfig& r, const Reader& read) { dialogLinkBlockFields(r, read); };
    if (error = readNested(record, "cursor", c.cursor, cursor); !error.empty()) return error;
    if (error = readNested(record, "name", c.name, name); !error.empty()) return error;
    if (error = readNested(record, "linkBlock", c.linkBlock, link); !error.empty()) return error;
    return c;
}

double colorComponent(const std::optional<ColorList>& color, std::size_t i) {
    return color && i < color->size() ? (*color)[i] : 255;
}

// With a missing alpha of 60, the list 10, 20, 30 gives 10, 20, 30, 60, and no list gives 255,
// 255, 255, 60.
std::array<double, 4> colorRgba(const std::optional<ColorList>& color, double missingAlpha) {
    return {colorComponent(color, 0), colorComponent(color, 1), colorComponent(color, 2),
            color && color->size() > 3 ? (*color)[3] : missingAlpha};
}

}  // namespace kova
