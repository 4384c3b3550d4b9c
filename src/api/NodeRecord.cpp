/*
 * Turns a node's plain fields into a JSON object and applies such an object to a node again.
 * Node::serialize writes the record; Node::OverrideDefault reads it through the record helpers,
 * whose empty result lets the caller pick a fallback. A key that is missing or of the wrong kind
 * therefore does not raise an error there.
 */
#include "api/NodeRecord.h"

#include "api/Api.h"
#include "api/Node.h"
#include "api/Scene.h"
#include "vm/ValueJson.h"

namespace kova {

namespace record {

std::optional<double> number(const nlohmann::json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end()) return std::nullopt;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) return vm::parseNumericText(it->get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<std::string> text(const nlohmann::json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<bool> flag(const nlohmann::json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

}  // namespace record

namespace {

template <class T>
void putOptional(nlohmann::json& j, const char* key, const std::optional<T>& v) {
    // An empty optional writes no key, so a reader can tell unset from a stored false or 0.
    if (v) j[key] = *v;
}

// A position as saved: a number, or a text as passed; anything else reads as 0.
vm::Value positionFrom(const nlohmann::json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end()) return 0.0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) return it->get<std::string>();
    return 0.0;
}

}  // namespace

nlohmann::json Node::serialize() const {
    nlohmann::json j = nlohmann::json::object();
    j["id"] = id;
    j["type"] = type;
    j["visible"] = visible;
    j["_x"] = vm::valueToJson(_x);
    j["_y"] = vm::valueToJson(_y);
    // x and y are written as a fixed 0; OverrideDefault takes the position from _x and _y alone.
    j["x"] = 0;
    j["y"] = 0;
    j["scaleX"] = scaleX;
    j["scaleY"] = scaleY;
    j["rotate"] = rotate;
    j["anchorX"] = anchorX;
    j["anchorY"] = anchorY;
    j["zOrder"] = zOrder;
    j["color"] = color;
    j["opacity"] = opacity;
    j["blendMode"] = blendMode;
    j["touchPriority"] = touchPriority;
    j["includeScreenShot"] = includeScreenShot;
    j["isPreserve"] = isPreserve;
    j["isDestroyed"] = isDestroyed;
    j["onAnim"] = onAnim;
    // Only the text form is saved; with another form the key is missing and OverrideDefault resets
    // onTouchAnim.
    if (onTouchAnim)
        if (const auto* name = std::get_if<std::string>(&*onTouchAnim)) j["onTouchAnim"] = *name;
    j["drawOrder"] = drawOrder;
    nlohmann::json events = nlohmann::json::array();
    // The "3" flag is the negated prefix test: an event named KOVA_a is saved with false, one
    // named fade with true.
    for (const ExitEvent& e : exitEvent) events.push_back({{"1", e.name}, {"3", !e.name.starts_with("KOVA")}});
    j["exitEvent"] = std::move(events);
    // A live parent node wins over the scene; with neither, the key is left out.
    if (auto p = parent.node.lock()) j["parent"] = {{"type", p->type}, {"id", p->id}};
    else if (parent.isScene()) j["parent"] = {{"type", "Scene"}};
    putOptional(j, "isExited", isExited);
    putOptional(j, "detached", detached);
    putOptional(j, "width", width);
    putOptional(j, "height", height);
    putOptional(j, "touchRegisted", touchRegisted);
    putOptional(j, "touchIdx", touchIdx);
    putOptional(j, "sx", sx);
    putOptional(j, "sy", sy);
    putOptional(j, "perfectPriority", perfectPriority);
    putOptional(j, "connect", connect);
    putOptional(j, "callstack", callstack);
    putOptional(j, "shaderID", shaderID);
    return j;
}

void Node::OverrideDefault(const nlohmann::json& r) {
    using namespace record;
    setPosition(positionFrom(r, "_x"), positionFrom(r, "_y"));
    setRotate(number(r, "rotate").value_or(0));
    setScale(number(r, "scaleX").value_or(1), number(r, "scaleY").value_or(1));
    setOpacity(number(r, "opacity").value_or(255));
    // Anchors fall back to the node's present values, while rotation, scale and opacity above go
    // to fixed ones: 0, 1 and 255.
    setAnchorPoint(number(r, "anchorX").value_or(anchorX), number(r, "anchorY").value_or(anchorY));
    setIncludeScreenShot(flag(r, "includeScreenShot").value_or(true));
    setZ(number(r, "zOrder").value_or(0));
    setContentSize(number(r, "width"), number(r, "height"));
    setBlendMode(text(r, "blendMode").value_or("기본"));
    // drawOrder and touchPriority keep their present value when the key is missing; the cast cuts
    // 2.7 down to 2.
    if (auto v = number(r, "drawOrder")) drawOrder = static_cast<int>(*v);
    if (auto v = number(r, "touchPriority")) touchPriority = *v;
    // No fallback here: a missing or non-boolean value clears the optional.
    touchRegisted = flag(r, "touchRegisted");
    onAnim = flag(r, "onAnim").value_or(false);
    if (auto v = text(r, "onTouchAnim")) onTouchAnim = *v;
    else onTouchAnim.reset();
    callstack = number(r, "callstack");
}

}  // namespace kova
