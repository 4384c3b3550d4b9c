/*
 * Turns nodes into JSON records and back. serialize writes the plain fields, and genNode picks a
 * class's gen function by the record's type; Node::gen creates a node and applies the record
 * through OverrideDefault. The readers in the record namespace report a missing or wrongly typed
 * entry as absent, except value, which gives 0, so damaged fields fall back to defaults or leave
 * the node's own value. Parents are only named in a record, and linking them is left to the
 * caller.
 */
#include "api/nodes/NodeRecord.h"

#include <limits>

#include "api/Api.h"
#include "api/Scene.h"
#include "api/SystemIds.h"
#include "api/nodes/Node.h"
#include "base/Log.h"
#include "native/JsonText.h"
#include "vm/values/ValueJson.h"

namespace kova {

namespace record {

// Accepts a JSON number or a text that parses as one, so "12" reads as 12; a boolean counts as
// absent rather than as 0 or 1.
std::optional<double> number(const nlohmann::json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end()) return std::nullopt;
    auto s = native::scalarFromJson(*it);
    if (!s || s->kind == native::JsonScalar::Kind::Bool) return std::nullopt;
    if (s->kind == native::JsonScalar::Kind::Number) return s->number;
    return vm::parseNumericText(s->text);
}

std::optional<std::string> text(const nlohmann::json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end()) return std::nullopt;
    auto s = native::scalarFromJson(*it);
    if (!s || s->kind != native::JsonScalar::Kind::Text) return std::nullopt;
    return std::move(s->text);
}

std::optional<bool> flag(const nlohmann::json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

// Keeps the stored kind, so a coordinate saved as numeric text comes back as text. Missing,
// unconvertible and nil entries become 0.
vm::Value value(const nlohmann::json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end()) return 0.0;
    auto v = vm::valueFromJson(*it);
    if (!v || v->isNil()) return 0.0;
    return *v;
}

}  // namespace record

namespace {

// An unset optional writes no key, so reading the record back leaves it unset instead of turning
// it into 0 or false.
void putNumber(nlohmann::json& j, const char* key, const std::optional<double>& v) {
    if (v) j[key] = native::numberToJson(*v);
}

void putText(nlohmann::json& j, const char* key, const std::optional<std::string>& v) {
    if (v) j[key] = native::textToJson(*v);
}

void putFlag(nlohmann::json& j, const char* key, const std::optional<bool>& v) {
    if (v) j[key] = *v;
}

}  // namespace

nlohmann::json Node::serialize() const {
    using native::numberToJson;
    using native::textToJson;
    nlohmann::json j = nlohmann::json::object();
    j["id"] = textToJson(id);
    j["type"] = textToJson(type);
    j["visible"] = visible;
    j["_x"] = vm::valueToJson(_x);
    j["_y"] = vm::valueToJson(_y);
    // Fixed at 0; the position itself is carried by _x and _y.
    j["x"] = 0;
    j["y"] = 0;
    j["scaleX"] = numberToJson(scaleX);
    j["scaleY"] = numberToJson(scaleY);
    j["rotate"] = numberToJson(rotate);
    j["anchorX"] = numberToJson(anchorX);
    j["anchorY"] = numberToJson(anchorY);
    j["zOrder"] = numberToJson(zOrder);
    j["color"] = {numberToJson(color[0]), numberToJson(color[1]), numberToJson(color[2])};
    j["opacity"] = numberToJson(opacity);
    j["blendMode"] = textToJson(blendMode);
    j["touchPriority"] = numberToJson(touchPriority);
    j["includeScreenShot"] = includeScreenShot;
    j["isPreserve"] = isPreserve;
    j["isDestroyed"] = isDestroyed;
    j["onAnim"] = onAnim;
    // Only an animation name can be written; a tween action leaves the key out.
    if (onTouchAnim)
        if (const auto* name = std::get_if<std::string>(&*onTouchAnim)) j["onTouchAnim"] = textToJson(*name);
    j["drawOrder"] = drawOrder;
    // Entries without their functions: "1" the name, "3" whether the save keeps the event in a file
    // of its own (the engine's "KOVA" events it does not).
    nlohmann::json events = nlohmann::json::array();
    for (const ExitEvent& e : exitEvent) events.push_back({{"1", textToJson(e.name)}, {"3", !isSystemId(e.name)}});
    j["exitEvent"] = std::move(events);
    // A live parent node is recorded by type and id, the scene by type alone, and a node with
    // neither gets no parent key.
    if (auto p = parent.node.lock()) j["parent"] = {{"type", textToJson(p->type)}, {"id", textToJson(p->id)}};
    else if (parent.isScene()) j["parent"] = {{"type", "Scene"}};
    putFlag(j, "isExited", isExited);
    putFlag(j, "detached", detached);
    putNumber(j, "width", width);
    putNumber(j, "height", height);
    putFlag(j, "touchRegisted", touchRegisted);
    putNumber(j, "touchIdx", touchIdx);
    putNumber(j, "sx", sx);
    putNumber(j, "sy", sy);
    putFlag(j, "perfectPriority", perfectPriority);
    putText(j, "connect", connect);
    putNumber(j, "callstack", callstack);
    putText(j, "shaderID", shaderID);
    putFlag(j, "isRunnVibe", isRunnVibe);
    putText(j, "formerId", formerId);
    putText(j, "removalTimer", removalTimer);
    return j;
}

// Goes through the setters so the engine node changes along with the fields. Run before the node
// has a parent, setPosition places it against the window, and addChild later computes the position
// again from the stored values.
void Node::OverrideDefault(const nlohmann::json& r) {
    using namespace record;
    setPosition(value(r, "_x"), value(r, "_y"));
    setRotate(number(r, "rotate").value_or(0));
    setScale(number(r, "scaleX").value_or(1), number(r, "scaleY").value_or(1));
    setOpacity(number(r, "opacity").value_or(255));
    // Falls back to the anchor the node already has, so a class with an anchor of its own keeps it
    // when the record has none.
    setAnchorPoint(number(r, "anchorX").value_or(anchorX), number(r, "anchorY").value_or(anchorY));
    setIncludeScreenShot(flag(r, "includeScreenShot").value_or(true));
    setZ(number(r, "zOrder").value_or(0));
    setContentSize(number(r, "width"), number(r, "height"));
    setBlendMode(text(r, "blendMode").value_or("기본"));
    // Converting a double outside the int range is undefined, so a value such as 3e9 is skipped
    // and the node keeps the draw order it got at creation.
    if (auto v = number(r, "drawOrder");
        v && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max())
        drawOrder = static_cast<int>(*v);
    if (auto v = number(r, "touchPriority")) touchPriority = *v;
    // Assigned without a fallback: a record lacking the key clears what was set before, unlike
    // touchPriority above.
    touchRegisted = flag(r, "touchRegisted");
    onAnim = flag(r, "onAnim").value_or(false);
    if (auto v = text(r, "onTouchAnim")) onTouchAnim = *v;
    else onTouchAnim.reset();
    callstack = number(r, "callstack");
    formerId = text(r, "formerId");
    removalTimer = text(r, "removalTimer");
}

Node::Ptr Node::gen(Api& api, const nlohmann::json& r) {
    // A record without a text id still makes a node, with an empty id.
    auto n = create(api, record::text(r, "id").value_or(""));
    n->OverrideDefault(r);
    return n;
}

// Returns null, after logging, for a record that is no object, has no text type or names an
// unregistered class. The chosen function may return null as well, as Label's does, so callers
// must check the result.
std::shared_ptr<Node> genNode(Api& api, const nlohmann::json& r) {
    if (!r.is_object()) {
        base::logLine("node record: not an object; no node made");
        return nullptr;
    }
    const auto type = record::text(r, "type");
    const GenFunction* gen = type ? api.nodeClasses.find(*type) : nullptr;
    if (!gen) {
        base::logLine("node record " + record::text(r, "id").value_or("(no id)") + ": no node class named " +
                      (type ? "\"" + *type + "\"" : "in its type") + "; no node made");
        return nullptr;
    }
    return (*gen)(api, r);
}

}  // namespace kova
