// The restore of a read slot, in order: backlog, text window, sounds and music, nodes with their
// callbacks (parents first), timers, hooks, shaders, and last the threads, whose holders outside
// the machine are attached before any thread runs. Nothing here reads a file.
#include "api/Api.h"
#include "api/Scene.h"
#include "api/input/TouchManager.h"
#include "api/media/Shader.h"
#include "api/media/SoundRegistry.h"
#include "api/nodes/Node.h"
#include "api/nodes/NodeRecord.h"
#include "api/textwindow/Backlog.h"
#include "api/textwindow/Dialog.h"
#include "commands/CommandContext.h"
#include "commands/slots/SlotRecords.h"
#include "native/JsonText.h"
#include "vm/Machine.h"

namespace commands {
namespace {

// Carries the first failure out of the nested restore helpers; restoreSlot catches it and returns
// the text. Steps already taken stay in effect, so a check that can be made on the records alone
// belongs in readSlot, before the restore begins.
struct Failed {
    std::string what;
};

// Unwraps a rebuilt callback, or throws Failed with the owner's name in front, as in "key hook
// esc: ...". The value is moved out, so r is spent afterwards.
template <class T>
T built(kova::Rebuilt<T> r, const std::string& what) {
    if (!r.ok()) throw Failed{what + ": " + r.error};
    return std::move(r.value);
}

// The configurations are replaced before UseConfig picks a window and before the words are
// replayed, so both work with the slot's set and not the previous one. Each configuration is moved
// out of the slot.
void restoreDialog(CommandContext& ctx, ReadSlot& slot) {
    kova::Dialog* d = ctx.dialog;
    if (!d) return;
    d->configs.clear();
    for (auto& [id, config] : slot.dialog.configs) d->SetConfig(id, std::make_shared<kova::DialogConfig>(std::move(config)));
    d->setName(slot.dialog.name);
    d->UseConfig(slot.dialog.window);
    d->replay(slot.dialog.showing);
}

void restoreSounds(CommandContext& ctx, ReadSlot& slot) {
    kova::Api& api = ctx.api;
    // An absent value leaves the player's present status alone. This and the backlog settings come
    // before the sounds check because they apply to a player without sounds too.
    if (slot.skipAllowed) api.SkipAllowStatus = *slot.skipAllowed;
    if (ctx.backlog && slot.backlog) ctx.backlog->setConfig(*slot.backlog);
    if (!ctx.sounds) return;
    // Stopped even when the slot has no music; otherwise the tune from before the load would play
    // on.
    ctx.sounds->StopBGM();
    if (slot.bgm) ctx.sounds->PlayBGM(slot.bgm->file, slot.bgm->loop, slot.bgm->volume);
    for (const auto& s : slot.sounds) ctx.sounds->PlaySound(s.id, s.file, s.loop, s.volume);
}

// The made nodes beside the positions of the threads they wait for.
std::vector<std::pair<std::shared_ptr<kova::Node>, int>> restoreNodes(CommandContext& ctx, ReadSlot& slot) {
    kova::Api& api = ctx.api;
    kova::HandlerKinds& kinds = api.handlerKinds();
    std::vector<std::pair<std::shared_ptr<kova::Node>, int>> waiting;
    // Reader::nodes has already put parents before children, so the parent named to AttachDisplay
    // has been made by the time its child comes up.
    for (SlotNode& sn : slot.nodes) {
        const nlohmann::json& r = sn.record;
        auto node = kova::genNode(api, r);
        if (!node) throw Failed{"node " + kova::record::text(r, "id").value_or("") + " could not be made"};
        const std::string what = "node " + node->id;
        if (sn.up) {
            node->onTouchUp = built(kinds.touch(*sn.up), what);
            node->touchKinds.up = sn.up->kind;
        }
        if (sn.down) {
            node->onTouchDown = built(kinds.touch(*sn.down), what);
            node->touchKinds.down = sn.down->kind;
        }
        if (sn.miss) {
            node->onTouchMiss = built(kinds.touch(*sn.miss), what);
            node->touchKinds.miss = sn.miss->kind;
        }
        for (const auto& [name, d] : sn.exits) node->registOnExit(name, built(kinds.exit(d), what), d.kind);
        // A blocker's priority rule is part of its touch order.
        node->perfectPriority = kova::record::flag(r, "perfectPriority");
        // r is const, so this lookup needs the key to exist; Reader::nodes refuses a record
        // without a parent object. A parent of type "Scene" is passed on as an empty id.
        const nlohmann::json& parent = r["parent"];
        const bool top = kova::record::text(parent, "type").value_or("") == "Scene";
        api.AttachDisplay(node, top ? std::string() : kova::record::text(parent, "id").value_or(""));
        if (kova::record::flag(r, "touchRegisted").value_or(false)) api.touchManager().registNode(node);
        // Only the saved position is kept here. It becomes a thread index in restoreSlot's attach
        // step, once the machine has rebuilt its threads.
        if (sn.callstack) waiting.emplace_back(node, *sn.callstack);
    }
    return waiting;
}

void restoreTimersAndHooks(CommandContext& ctx, ReadSlot& slot) {
    kova::Api& api = ctx.api;
    kova::HandlerKinds& kinds = api.handlerKinds();
    for (const SlotTimer& t : slot.timers) built(kinds.restoreTimer(t.callback, t.record), "timer " + t.record.id.value_or(""));
    const auto& scene = api.scene();
    // A missing scene matters only when there is something to register on it; a slot without hooks
    // restores without one.
    if (!scene && (!slot.keys.empty() || !slot.gestures.empty())) throw Failed{"there is no scene for the hooks"};
    for (const SlotKeyHook& k : slot.keys) {
        kova::KeyHook hook;
        hook.func = built(kinds.key(k.callback), "key hook " + k.id);
        hook.arg = k.arg;
        hook.stop = k.stop;
        hook.kind = k.callback.kind;
        hook.macro = k.callback.macro;
        scene->keyboards.regist(k.id, std::move(hook));
    }
    for (const SlotGesture& g : slot.gestures) {
        kova::GestureHook hook;
        hook.func = built(kinds.gesture(g.callback), "gesture hook " + g.id);
        hook.stop = g.stop;
        hook.kind = g.callback.kind;
        hook.macro = g.callback.macro;
        scene->touchGestures.regist(g.id, std::move(hook));
    }
}

// Runs after restoreNodes because a shader finds its node by id. When no node has that id the
// shader is still created and given its uniforms, but stays unbound.
void restoreShaders(CommandContext& ctx, ReadSlot& slot) {
    for (const SlotShader& s : slot.shaders) {
        ctx.vm.print(s.id + " " + s.vsh + " " + s.fsh);
        auto shader = kova::Shader::create(ctx.api, s.id, s.vsh, s.fsh);
        if (s.bind)
            if (auto node = ctx.api.FindNode(*s.bind)) shader->bind(node);
        for (const auto& [name, v] : s.uniforms) shader->setUniformFloat(name, v);
    }
}

}  // namespace

// Uses up the slot: configurations and machine state are moved out of it, so one ReadSlot serves a
// single restore.
std::optional<std::string> restoreSlot(CommandContext& ctx, ReadSlot& slot) {
    try {
        if (ctx.backlog) ctx.backlog->clear();
        restoreDialog(ctx, slot);
        restoreSounds(ctx, slot);
        auto waiting = restoreNodes(ctx, slot);
        restoreTimersAndHooks(ctx, slot);
        restoreShaders(ctx, slot);

        // Handed to vm::setState, which supplies the result that maps saved thread positions to
        // the new indices. It captures locals by reference, so it must not outlive this call.
        auto attach = [&](const vm::RestoreResult& r) {
            const RestoredThreads index = [&r](int position) { return r.indexOf(position); };
            if (ctx.dialog) {
                auto to = [&](const std::optional<int>& p) -> std::optional<int> {
                    if (!p) return std::nullopt;
                    return r.indexOf(*p);
                };
                ctx.dialog->restoreWaits(to(slot.dialog.callstack), to(slot.dialog.frameStopCallstack));
            }
            for (const auto& [node, position] : waiting) node->callstack = r.indexOf(position);
            // Walks the holders and not the saved entries: a holder the slot says nothing about is
            // still called, with a null JSON. The slot's keys are in encoded form, hence
            // nameToKey.
            for (const auto& [name, holder] : ctx.waits.holders()) {
                if (!holder.attach) continue;
                auto it = slot.waits.find(native::nameToKey(name));
                holder.attach(it == slot.waits.end() ? nlohmann::json() : *it, index);
            }
        };
        vm::RestoreResult r = vm::setState(ctx.vm, std::move(slot.machine), -1, -1, attach);
        if (!r.ok()) return "the threads: " + r.error;
        // Reached only after the threads are restored; each error return leaves the pool as it is.
        ctx.api.clearNodePool();
    } catch (const Failed& f) {
        return f.what;
    }
    return std::nullopt;
}

}  // namespace commands
