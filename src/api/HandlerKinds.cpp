/*
 * Builds callbacks again from the kind names in a save. A descriptor is read from JSON, lookup
 * finds its kind and checks that it builds the wanted sort of callback, and the kind's own
 * function then makes it. A refusal comes back as text in Rebuilt::error beside an empty value, so
 * callers test ok() before using the result. The display API's kinds are added at the end, each
 * working on the Api it was registered with.
 */
#include "api/HandlerKinds.h"

#include "api/Api.h"
#include "api/animation/AnimMgr.h"
#include "api/animation/SpriteFrames.h"
#include "api/animation/Tremble.h"
#include "api/nodes/RenderTexture.h"
#include "api/nodes/TextInput.h"

namespace kova {
namespace {

// Two levels tell "absent" from "wrong". A missing or null key gives a filled outer optional
// around an empty one, which is accepted; a value of another type, such as 3, gives an empty outer
// one, and fromJson then refuses the whole descriptor.
std::optional<std::optional<std::string>> optionalText(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::optional<std::string>();
    if (!it->is_string()) return std::nullopt;
    return std::optional<std::string>(it->get<std::string>());
}

}  // namespace

// Unset fields are left out rather than written as null; fromJson reads both forms alike.
nlohmann::json HandlerDescriptor::toJson() const {
    nlohmann::json j = {{"kind", kind}};
    if (macro) j["macro"] = *macro;
    if (variable) j["variable"] = *variable;
    return j;
}

std::optional<HandlerDescriptor> HandlerDescriptor::fromJson(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    auto kind = j.find("kind");
    if (kind == j.end() || !kind->is_string()) return std::nullopt;
    auto macro = optionalText(j, "macro");
    auto variable = optionalText(j, "variable");
    if (!macro || !variable) return std::nullopt;
    return HandlerDescriptor{kind->get<std::string>(), std::move(*macro), std::move(*variable)};
}

std::vector<std::string> HandlerKinds::names() const {
    std::vector<std::string> out;
    out.reserve(kinds_.size());
    for (const auto& [name, kind] : kinds_) out.push_back(name);
    return out;
}

// `has` tests whether the kind fills the member the caller needs, and `sort` only words the
// message. On null, `error` is set; on success it is left untouched, which is what makes ok()
// true.
const HandlerKinds::Kind* HandlerKinds::lookup(const HandlerDescriptor& d, bool (*has)(const Kind&), const char* sort,
                                               std::string& error) const {
    const Kind* k = kinds_.find(d.kind);
    if (!k) {
        error = "unknown callback kind '" + d.kind + "'";
        return nullptr;
    }
    if (!has(*k)) {
        error = "callback kind '" + d.kind + "' is not one for a " + sort;
        return nullptr;
    }
    return k;
}

// A kind with its own restoreTimer gets the whole record and must apply the interval, loop and
// playing state itself where they matter; nothing from the record is set on its timer afterwards.
// Otherwise the timer is created from the record's fields and given the kind's function.
Rebuilt<std::shared_ptr<Timer>> HandlerKinds::restoreTimer(const HandlerDescriptor& d, const TimerRecord& r) const {
    Rebuilt<std::shared_ptr<Timer>> out;
    const Kind* k = lookup(d, [](const Kind& k) { return bool(k.timer) || bool(k.restoreTimer); }, "timer", out.error);
    if (!k) return out;
    if (k->restoreTimer) {
        out.value = k->restoreTimer(d, r);
        // A null timer means that the kind could not use the record; without this message ok()
        // would report success with nothing built.
        if (!out.value) out.error = "the saved data of a '" + d.kind + "' timer could not be used";
        return out;
    }
    out.value = Timer::create(api_, r.id, r.time, k->timer(d), r.loop, r.count, r.userdata);
    out.value->kind = d.kind;
    // A timer saved while stopped is handed back without being started, so the caller has to run
    // it when it is wanted.
    if (r.playing) out.value->run();
    return out;
}

// The methods from here to trigger differ only in the Kind member they test and call. When lookup
// refuses, the value stays an empty function and must not be called.
Rebuilt<TouchCallback> HandlerKinds::touch(const HandlerDescriptor& d) const {
    Rebuilt<TouchCallback> out;
    if (const Kind* k = lookup(d, [](const Kind& k) { return bool(k.touch); }, "touch", out.error)) out.value = k->touch(d);
    return out;
}

Rebuilt<ExitFunction> HandlerKinds::exit(const HandlerDescriptor& d) const {
    Rebuilt<ExitFunction> out;
    if (const Kind* k = lookup(d, [](const Kind& k) { return bool(k.exit); }, "exit event", out.error)) out.value = k->exit(d);
    return out;
}

Rebuilt<KeyHook::Function> HandlerKinds::key(const HandlerDescriptor& d) const {
    Rebuilt<KeyHook::Function> out;
    if (const Kind* k = lookup(d, [](const Kind& k) { return bool(k.key); }, "key hook", out.error)) out.value = k->key(d);
    return out;
}

Rebuilt<GestureHook::Function> HandlerKinds::gesture(const HandlerDescriptor& d) const {
    Rebuilt<GestureHook::Function> out;
    if (const Kind* k = lookup(d, [](const Kind& k) { return bool(k.gesture); }, "gesture hook", out.error))
        out.value = k->gesture(d);
    return out;
}

Rebuilt<vm::TriggerAction> HandlerKinds::trigger(const HandlerDescriptor& d) const {
    Rebuilt<vm::TriggerAction> out;
    if (const Kind* k = lookup(d, [](const Kind& k) { return bool(k.trigger); }, "variable trigger", out.error))
        out.value = k->trigger(d);
    return out;
}

// The kinds keep a reference to the Api, which owns this table, and reach its managers only when a
// callback is restored or run.
void registerApiHandlerKinds(Api& api, HandlerKinds& kinds) {
    using namespace handler_kind;
    HandlerKinds::Kind keyframe;
    // Only the user data goes to the animation manager; the record's id is not passed on, unlike
    // for the shake and sprite frame kinds below.
    keyframe.restoreTimer = [&api](const HandlerDescriptor&, const TimerRecord& r) {
        return api.animMgr().restoreTimer(r.userdata);
    };
    kinds.add(kKeyframeStep, std::move(keyframe));

    HandlerKinds::Kind shake;
    shake.restoreTimer = [&api](const HandlerDescriptor&, const TimerRecord& r) {
        return restoreTremble(api, r.userdata, r.id);
    };
    kinds.add(kShakeStep, std::move(shake));

    HandlerKinds::Kind frames;
    frames.restoreTimer = [&api](const HandlerDescriptor&, const TimerRecord& r) {
        return restoreSpriteFrames(api, r.userdata, r.id);
    };
    kinds.add(kSpriteFrameStep, std::move(frames));

    HandlerKinds::Kind render;
    render.timer = [&api](const HandlerDescriptor&) -> Timer::Function {
        return [&api](Timer& t, double) { RenderTexture::update(api, t); };
    };
    kinds.add(kRenderTextureUpdate, std::move(render));

    // The captured flag needs no place in the save, because the kind's name already fixes it:
    // kTextEntryOn gives true, kTextEntryOff false. A touch on a node that is not a TextInput does
    // nothing.
    auto textEntry = [](bool on) {
        HandlerKinds::Kind k;
        k.touch = [on](const HandlerDescriptor&) -> TouchCallback {
            return [on](std::optional<engine::Vec2>, Node& n) {
                if (auto* field = dynamic_cast<TextInput*>(&n)) field->setEnableIME(on);
            };
        };
        return k;
    };
    kinds.add(kTextEntryOn, textEntry(true));
    kinds.add(kTextEntryOff, textEntry(false));

    HandlerKinds::Kind nothing;
    // The empty function still makes this a valid timer kind: a member left unset would make
    // lookup refuse it, and the timer would be lost on load.
    nothing.timer = [](const HandlerDescriptor&) -> Timer::Function { return [](Timer&, double) {}; };
    kinds.add(kNothing, std::move(nothing));
}

}  // namespace kova
