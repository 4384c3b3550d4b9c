// The slot's files made from the running game. Thread indices held by the text window, wait nodes
// and the registered wait holders are written as positions in "loops".
#include <cmath>
#include <ctime>

#include "api/Api.h"
#include "api/Scene.h"
#include "api/SystemIds.h"
#include "api/Timer.h"
#include "api/media/Shader.h"
#include "api/media/SoundRegistry.h"
#include "api/nodes/Node.h"
#include "api/textwindow/Backlog.h"
#include "api/textwindow/Dialog.h"
#include "commands/CommandContext.h"
#include "commands/slots/SlotRecords.h"
#include "engine/media/AudioEngine.h"
#include "native/JsonText.h"
#include "vm/Machine.h"
#include "vm/values/ValueJson.h"

namespace commands {
namespace {

using nlohmann::json;
using native::textToJson;

// Cuts the fraction off the seconds before converting. A result that does not fit the 64 bytes
// makes strftime return 0, which gives an empty string.
std::string localDate(double seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %X", &tm);
    return std::string(buf, n);
}

json position(const ThreadPositions& map, const std::optional<int>& index) {
    if (!index) return nullptr;
    return positionOf(map, *index);
}

// Collects the files of one capture. run() fills map_ first, because the wait holders, the dialog
// and the nodes all translate thread indices through it, and it moves files_ out at the end, so a
// Writer serves a single run.
class Writer {
public:
    explicit Writer(CommandContext& ctx) : ctx_(ctx) {}

    std::vector<SlotFile> run(const vm::Value& title) {
        vm::Machine& vm = ctx_.vm;
        // The state and the map come from the same call, so positions written later agree with the
        // order of "loops".
        auto [state, map] = vm::getState(vm);
        map_ = std::move(map);
        const json sj = vm::stateToJson(state);

        put("loops", sj["loops"]);
        // Functions and triggers are split: the short part goes into a list inside "hxvm_state",
        // the body into a file of its own. The index ties them together, so the second function
        // has its name at names[1] and its body in "fns1".
        json names = json::array(), triggers = json::array();
        for (size_t k = 0; k < sj["fns"].size(); ++k) {
            names.push_back(sj["fns"][k][0]);
            put("fns" + std::to_string(k), sj["fns"][k][1]);
        }
        for (size_t k = 0; k < sj["vtg"].size(); ++k) {
            const json& t = sj["vtg"][k];
            triggers.push_back({t["id"], t["variable"]});
            put("vtg" + std::to_string(k), t["action"]);
        }
        json waits = json::object();
        // A holder without a save function, or whose form is null, gets no key at all, so a
        // missing key means there was nothing to store.
        for (const auto& [name, holder] : ctx_.waits.holders())
            if (holder.save)
                if (json form = holder.save(map_); !form.is_null()) waits[native::nameToKey(name)] = std::move(form);
        put("hxvm_state", {{"vg", sj["vg"]}, {"bm", sj["bm"]}, {"fns", names}, {"vtg", triggers}, {"waits", waits}});

        // Whole seconds, so that "time" and the "date" text made from it name the same second:
        // 1700.9 is stored as 1700.
        const double now = std::floor(ctx_.api.wallClock());
        // A nil title becomes an empty text, while a number stays a number.
        json name = title.isNil() ? json("") : vm::valueToJson(title);
        put("info", {{"name", name}, {"date", localDate(now)}, {"time", now}, {"version", ctx_.contentVersion.get()}});

        if (ctx_.dialog) put("dialog", dialog(*ctx_.dialog));
        // display() is evaluated before put() appends, so the callback files it adds on its way
        // stand ahead of "p" in the list.
        put("p", display());
        return std::move(files_);
    }

private:
    // dump() throws on text that is not valid UTF-8; captureSlot turns that into its message.
    void put(std::string name, const json& j) { files_.push_back({std::move(name), j.dump()}); }

    json dialog(const kova::Dialog& d) {
        json configs = json::object();
        // An id whose config pointer is null is left out.
        for (const auto& [id, c] : d.configs)
            if (c) configs[native::nameToKey(id)] = c->toJson();
        json j = {{"config", configs}, {"showingWords", d.savedShowingWords()}};
        if (d.name) j["name"] = textToJson(*d.name);
        if (d.configIdx) j["window"] = textToJson(*d.configIdx);
        // The key is written only when there is an index, so position() never gives null here.
        if (auto c = d.savedCallstack()) j["callstack"] = position(map_, c);
        if (auto c = d.savedFrameStopCallstack()) j["frameStopCallstack"] = position(map_, c);
        return j;
    }

    // Writes one callback as its kind alone, under the prefix and the node's number. Without a
    // callback nothing happens; with a callback that has no kind, a line is printed and the file
    // is left out, but the node itself is still saved.
    void touchFile(const char* prefix, size_t i, const kova::TouchCallback& f, const std::string& kind, const kova::Node& n) {
        if (!f) return;
        if (kind.empty()) {
            ctx_.vm.print("저장: a touch callback of node " + n.id + " has no storable kind and is not kept");
            return;
        }
        put(prefix + std::to_string(i), kova::HandlerDescriptor{kind}.toJson());
    }

    json display() {
        kova::Api& api = ctx_.api;
        json nodes = json::array();
        for (const auto& n : api._regist_.Display.values()) {
            // System nodes are skipped before a number is taken, so i counts written nodes, not
            // displayed ones. If the first displayed node is a system node, the second gets number
            // 0 and its files are "tu0", "exit0.0" and so on.
            if (kova::isSystemNode(*n)) continue;
            const size_t i = nodes.size();
            json r = n->serialize();
            if (n->callstack) r["callstack"] = positionOf(map_, *n->callstack);
            if (n->touchRegisted.value_or(false)) {
                touchFile("tu", i, n->onTouchUp, n->touchKinds.up, *n);
                touchFile("td", i, n->onTouchDown, n->touchKinds.down, *n);
                touchFile("tm", i, n->onTouchMiss, n->touchKinds.miss, *n);
            }
            // A reference into r, so edits below land in the node's record; it must not be used
            // after r is moved. If the record has no such list, this makes a null whose size is 0
            // and the loop does not run.
            json& events = r["exitEvent"];
            // j numbers the stored callbacks and e the entries, and the two drift apart. With a
            // system event, one without a kind and a storable one on node 0, the third entry (e =
            // 2) is written as "exit0.0".
            size_t j = 0;
            for (size_t e = 0; e < n->exitEvent.size() && e < events.size(); ++e) {
                const kova::ExitEvent& ev = n->exitEvent[e];
                if (kova::isSystemId(ev.name)) continue;
                if (ev.kind.empty()) {
                    // The entry stays in the list, so later entries keep their places; only its
                    // "3" is changed, and j does not advance.
                    events[e]["3"] = false;
                    ctx_.vm.print("저장: the exit event " + ev.name + " of node " + n->id + " has no storable kind and is not kept");
                    continue;
                }
                put("exit" + std::to_string(i) + "." + std::to_string(j++), kova::HandlerDescriptor{ev.kind}.toJson());
            }
            nodes.push_back(std::move(r));
        }

        json shaders = json::array();
        for (const auto& s : api._regist_.Shaders.values()) {
            if (s->isDestroyed) continue;
            json uniforms = json::object();
            for (const auto& [u, v] : s->uniform) uniforms[native::nameToKey(u)] = vm::valueToJson(v);
            json r = {{"id", textToJson(s->id)}, {"vsh", textToJson(s->vsh)}, {"fsh", textToJson(s->fsh)}, {"uniform", uniforms}};
            // The binding is kept only if the id still finds this very node. A node that has left
            // the display, or whose id now belongs to another, leaves the shader without "bind".
            if (s->bindNode && api.FindNode(s->bindNode->id) == s->bindNode) r["bind"] = textToJson(s->bindNode->id);
            shaders.push_back(std::move(r));
        }

        json timers = json::array();
        for (const auto& t : api._regist_.Timers.values()) {
            if (!t->id || kova::isSystemId(*t->id)) continue;
            if (t->kind.empty()) {
                ctx_.vm.print("저장: timer " + *t->id + " has no storable kind and is not kept");
                continue;
            }
            // A missing time is written as 0, while "loop" and "count" are left out when unset, so
            // their absence can be told from a value.
            json r = {{"id", textToJson(*t->id)}, {"time", native::numberToJson(t->time.value_or(0))},
                      {"playing", t->playing}, {"userdata", t->userdata}};
            if (t->rep) r["loop"] = *t->rep;
            if (t->count) r["count"] = native::numberToJson(*t->count);
            // The size is read before the record is appended, so file "t" + k belongs to entry k
            // of the list, skipped timers not counted. Keys and gestures are numbered in the same
            // way.
            put("t" + std::to_string(timers.size()), kova::HandlerDescriptor{t->kind}.toJson());
            timers.push_back(std::move(r));
        }

        json keys = json::array(), gestures = json::array();
        // Without a scene both lists stay empty but are still written.
        if (const auto& scene = api.scene()) {
            for (const std::string& id : scene->keyboards.ids()) {
                if (kova::isSystemId(id)) continue;
                auto h = scene->keyboards.find(id);
                // A hook that cannot be found under its listed id is treated like one without a
                // kind.
                if (!h || h->kind.empty()) {
                    ctx_.vm.print("저장: key hook " + id + " has no storable kind and is not kept");
                    continue;
                }
                json r = {{"id", textToJson(id)}, {"arg", vm::valueToJson(h->arg)}};
                if (h->stop) r["stop"] = vm::valueToJson(*h->stop);
                // Hooks store their macro beside the kind, unlike touch callbacks, exit events and
                // timers, which store the kind alone.
                put("k" + std::to_string(keys.size()), kova::HandlerDescriptor{h->kind, h->macro}.toJson());
                keys.push_back(std::move(r));
            }
            for (const std::string& id : scene->touchGestures.ids()) {
                auto h = scene->touchGestures.find(id);
                if (!h || h->kind.empty()) {
                    ctx_.vm.print("저장: gesture hook " + id + " has no storable kind and is not kept");
                    continue;
                }
                json r = {{"id", textToJson(id)}};
                if (h->stop) r["stop"] = vm::valueToJson(*h->stop);
                put("tg" + std::to_string(gestures.size()), kova::HandlerDescriptor{h->kind, h->macro}.toJson());
                gestures.push_back(std::move(r));
            }
        }

        json p = {{"node", nodes}, {"shader", shaders}, {"timer", timers}, {"keyboard", keys}, {"gestures", gestures},
                  {"backlogEnabled", api.SkipAllowStatus}};
        json sounds = json::array();
        if (ctx_.sounds) {
            engine::AudioEngine* audio = api.audio();
            // A sound counts only while the audio engine still knows its id, so without an audio
            // engine the list is empty. The BGM record below is written without that check.
            for (const auto& s : ctx_.sounds->Sounds.values())
                if (audio && audio->state(s->audioId) != engine::AudioState::Unknown) sounds.push_back(s->toJson());
            if (ctx_.sounds->BGM) p["bgm"] = ctx_.sounds->BGM->toJson();
        }
        p["sound"] = std::move(sounds);
        if (ctx_.backlog) p["backLogConfig"] = ctx_.backlog->configs.toJson();
        return p;
    }

    CommandContext& ctx_;
    ThreadPositions map_;
    std::vector<SlotFile> files_;
};

}  // namespace

// Only JSON exceptions become a message; others pass through to the caller. The files are gathered
// inside the Writer, so a failure halfway hands out no partial slot.
std::variant<std::vector<SlotFile>, std::string> captureSlot(CommandContext& ctx, const vm::Value& title) {
    try {
        return Writer(ctx).run(title);
    } catch (const nlohmann::json::exception& e) {
        return std::string("a record could not be written: ") + e.what();
    }
}

}  // namespace commands
