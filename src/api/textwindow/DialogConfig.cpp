#include "api/textwindow/DialogConfig.h"

#include <type_traits>

#include "native/JsonText.h"
#include "vm/Value.h"

namespace kova {
namespace {

using nlohmann::json;

// Every field of each record, by its saved name; C is the record, const or not.
template <class C, class F>
void cursorFields(C& c, F&& f) {
    f("sprite", c.sprite);
    f("anim", c.anim);
    f("width", c.width);
    f("height", c.height);
    f("color", c.color);
}

template <class C, class F>
void nameFields(C& c, F&& f) {
    f("x", c.x);
    f("y", c.y);
    f("width", c.width);
    f("height", c.height);
    f("path", c.path);
    f("background_color", c.background_color);
    f("font", c.font);
    f("text_size", c.text_size);
    f("text_color", c.text_color);
    f("text_align", c.text_align);
    f("text_outline", c.text_outline);
    f("text_shadow", c.text_shadow);
    f("text_outglow", c.text_outglow);
}

template <class C, class F>
void linkBlockFields(C& c, F&& f) {
    f("color", c.color);
    f("fitWidth", c.fitWidth);
    f("unselect", c.unselect);
    f("select", c.select);
    f("linkSound", c.linkSound);
}

template <class C, class F>
void configFields(C& c, F&& f) {
    f("x", c.x);
    f("y", c.y);
    f("width", c.width);
    f("height", c.height);
    f("path", c.path);
    f("background_color", c.background_color);
    f("marginX", c.marginX);
    f("marginY", c.marginY);
    f("lineGap", c.lineGap);
    f("font", c.font);
    f("size", c.size);
    f("text_color", c.text_color);
    f("text_rate", c.text_rate);
    f("text_anim", c.text_anim);
    f("sound", c.sound);
    f("keyName", c.keyName);
    f("effect", c.effect);
    f("effectSec", c.effectSec);
    f("appearAnim", c.appearAnim);
    f("disappearAnim", c.disappearAnim);
    f("text_outline", c.text_outline);
    f("text_shadow", c.text_shadow);
    f("text_outglow", c.text_outglow);
}

struct Writer {
    json& out;
    void operator()(const char* key, const std::optional<double>& v) const {
        if (v) out[key] = native::numberToJson(*v);
    }
    void operator()(const char* key, const std::optional<std::string>& v) const {
        if (v) out[key] = native::textToJson(*v);
    }
    void operator()(const char* key, const std::optional<bool>& v) const {
        if (v) out[key] = *v;
    }
    void operator()(const char* key, const std::optional<std::vector<double>>& v) const {
        if (!v) return;
        json list = json::array();
        for (double n : *v) list.push_back(native::numberToJson(n));
        out[key] = std::move(list);
    }
};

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

    const json* field(const char* key) const {
        auto it = in.find(key);
        return it == in.end() || !error.empty() ? nullptr : &*it;
    }
    void fail(const char* key) const { error = "text window configuration: \"" + prefix + key + "\" is unreadable"; }

    void operator()(const char* key, std::optional<double>& v) const {
        const json* j = field(key);
        if (!j) return;
        if (!(v = scalarNumber(*j))) fail(key);
    }
    void operator()(const char* key, std::optional<std::string>& v) const {
        const json* j = field(key);
        if (!j) return;
        auto s = native::scalarFromJson(*j);
        if (s && s->kind == native::JsonScalar::Kind::Text) v = std::move(s->text);
        else fail(key);
    }
    void operator()(const char* key, std::optional<bool>& v) const {
        const json* j = field(key);
        if (!j) return;
        if (j->is_boolean()) v = j->get<bool>();
        else fail(key);
    }
    void operator()(const char* key, std::optional<std::vector<double>>& v) const {
        const json* j = field(key);
        if (!j) return;
        if (!j->is_array()) return fail(key);
        std::vector<double> list;
        for (const json& e : *j) {
            auto n = scalarNumber(e);
            if (!n) return fail(key);
            list.push_back(*n);
        }
        v = std::move(list);
    }
};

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
    configFields(*this, Writer{out});
    json cursorJson = json::object(), nameJson = json::object(), linkJson = json::object();
    cursorFields(cursor, Writer{cursorJson});
    nameFields(name, Writer{nameJson});
    linkBlockFields(linkBlock, Writer{linkJson});
    out["cursor"] = std::move(cursorJson);
    out["name"] = std::move(nameJson);
    out["linkBlock"] = std::move(linkJson);
    return out;
}

std::variant<DialogConfig, std::string> DialogConfig::fromJson(const json& record) {
    if (!record.is_object()) return std::string("text window configuration: not a record");
    DialogConfig c;
    std::string error;
    configFields(c, Reader{record, "", error});
    if (!error.empty()) return error;
    auto cursor = [](DialogCursorConfig& r, const Reader& read) { cursorFields(r, read); };
    auto name = [](DialogNameConfig& r, const Reader& read) { nameFields(r, read); };
    auto link = [](DialogLinkBlockConfig& r, const Reader& read) { linkBlockFields(r, read); };
    if (error = readNested(record, "cursor", c.cursor, cursor); !error.empty()) return error;
    if (error = readNested(record, "name", c.name, name); !error.empty()) return error;
    if (error = readNested(record, "linkBlock", c.linkBlock, link); !error.empty()) return error;
    return c;
}

double colorComponent(const std::optional<ColorList>& color, std::size_t i) {
    return color && i < color->size() ? (*color)[i] : 255;
}

std::array<double, 4> colorRgba(const std::optional<ColorList>& color, double missingAlpha) {
    return {colorComponent(color, 0), colorComponent(color, 1), colorComponent(color, 2),
            color && color->size() > 3 ? (*color)[3] : missingAlpha};
}

}  // namespace kova
