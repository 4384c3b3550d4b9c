#pragma once
// The storable form of callbacks. A callback that a save must keep is installed as one of a fixed set
// of kinds, and its installer tags it with the kind's name (Timer::kind, Node::touchKinds,
// ExitEvent::kind); its parameters live in the node's fields or the timer's user data, never in
// captured state. A save writes the kind as a HandlerDescriptor; a load asks this table to build the
// callback again. A kind that the table does not know, or one that builds another sort of callback
// (a touch kind for a timer), is refused with a message and nothing is built.
//
// Every Api has one table with the display API's own kinds (registerApiHandlerKinds); the command
// library adds its kinds when it is loaded, and a later registration under a name replaces the
// earlier one (the replacement library). Kinds are listed in registration order.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/Timer.h"
#include "api/input/SceneInput.h"
#include "api/nodes/Node.h"
#include "base/OrderedMap.h"
#include "vm/values/Value.h"
#include "vm/values/VariableStore.h"

namespace kova {

class Api;

// Names of the display API's kinds.
namespace handler_kind {
inline constexpr const char* kKeyframeStep = "keyframeStep";
inline constexpr const char* kShakeStep = "shakeStep";
inline constexpr const char* kSpriteFrameStep = "spriteFrameStep";
inline constexpr const char* kRenderTextureUpdate = "renderTextureUpdate";
inline constexpr const char* kTextEntryOn = "textEntryOn";
inline constexpr const char* kTextEntryOff = "textEntryOff";
inline constexpr const char* kNothing = "nothing";
}  // namespace handler_kind

// {"kind": text, "macro"?: text, "variable"?: text}.
struct HandlerDescriptor {
    std::string kind;
    std::optional<std::string> macro = std::nullopt;
    std::optional<std::string> variable = std::nullopt;

    nlohmann::json toJson() const;
    // Nothing unless an object whose kind is a text and whose macro and variable, where present, are texts.
    static std::optional<HandlerDescriptor> fromJson(const nlohmann::json& j);
};

// A timer as a save keeps it; the time left until its next firing is not kept.
struct TimerRecord {
    std::optional<std::string> id = std::nullopt;
    vm::Value time{0.0};
    std::optional<bool> loop = std::nullopt;
    bool playing = true;
    std::optional<double> count = std::nullopt;
    nlohmann::json userdata = nlohmann::json::object();
};

// A callback built again, or the reason it was refused.
template <class T>
struct Rebuilt {
    T value{};
    std::string error;
    bool ok() const { return error.empty(); }
};

class HandlerKinds {
public:
    // What one kind builds; a kind fills the members for the sort of callback it is.
    struct Kind {
        // A timer's function; it reads its parameters from the timer it is called with.
        std::function<Timer::Function(const HandlerDescriptor&)> timer;
        // The whole timer, for kinds whose restart does more than set a function (a keyframe timer
        // rejoins its manager); it registers the timer itself. Wins over `timer`.
        std::function<std::shared_ptr<Timer>(const HandlerDescriptor&, const TimerRecord&)> restoreTimer;
        std::function<TouchCallback(const HandlerDescriptor&)> touch;
        std::function<ExitFunction(const HandlerDescriptor&)> exit;
        std::function<KeyHook::Function(const HandlerDescriptor&)> key;
        std::function<GestureHook::Function(const HandlerDescriptor&)> gesture;
        std::function<vm::TriggerAction(const HandlerDescriptor&)> trigger;
    };

    explicit HandlerKinds(Api& api) : api_(api) {}
    HandlerKinds(const HandlerKinds&) = delete;
    HandlerKinds& operator=(const HandlerKinds&) = delete;

    // Replaces an earlier kind of that name in place (its position in the listing stays).
    void add(const std::string& name, Kind kind) { kinds_.set(name, std::move(kind)); }
    const Kind* find(std::string_view name) const { return kinds_.find(name); }
    std::vector<std::string> names() const;

    // A timer from its record, tagged with the kind and running when the record says it played.
    Rebuilt<std::shared_ptr<Timer>> restoreTimer(const HandlerDescriptor& d, const TimerRecord& record) const;
    Rebuilt<TouchCallback> touch(const HandlerDescriptor& d) const;
    Rebuilt<ExitFunction> exit(const HandlerDescriptor& d) const;
    Rebuilt<KeyHook::Function> key(const HandlerDescriptor& d) const;
    Rebuilt<GestureHook::Function> gesture(const HandlerDescriptor& d) const;
    Rebuilt<vm::TriggerAction> trigger(const HandlerDescriptor& d) const;

private:
    // The kind, or the refusal message in `error`.
    const Kind* lookup(const HandlerDescriptor& d, bool (*has)(const Kind&), const char* sort, std::string& error) const;

    Api& api_;
    base::OrderedMap<Kind> kinds_;
};

// The display API's kinds: keyframeStep, shakeStep, spriteFrameStep, renderTextureUpdate,
// textEntryOn, textEntryOff and nothing.
void registerApiHandlerKinds(Api& api, HandlerKinds& kinds);

}  // namespace kova
