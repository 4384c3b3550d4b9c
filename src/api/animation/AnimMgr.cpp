/*
 * Plays keyframe animations on nodes, one timer per node, found by an id made from the node's id.
 * A run is described by a JSON record in the timer's user data; a step reads it, applies the
 * current frame, moves on and writes the progress back, so a saved record is enough to resume. The
 * entries table ties a timer to its completion callback and tells whether it is still the node's
 * current one. Frames may run macros that stop, replace or destroy what is being played, so the
 * code checks again after them.
 */
#include "api/animation/AnimMgr.h"

#include <algorithm>
#include <cmath>

#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/Timer.h"
#include "api/nodes/Node.h"
#include "base/Log.h"
#include "native/JsonText.h"
#include "vm/Machine.h"

namespace kova {
namespace {

using nlohmann::json;

constexpr const char* kNodeNameVariable = "ZEK.노드이름";
// Keeps the conversion from double to int in range, where it would otherwise be undefined.
constexpr double kIntLimit = 1e9;

// A text of a run record: in place when the record holds it as a JSON string, decoded when it is
// in its encoded form (a text that is not UTF-8).
struct RecordText {
    // Borrowed: the string or JSON value it points into must outlive this struct. When null, the
    // decoded text counts, which is empty for a field that was not given.
    const std::string* in = nullptr;
    std::string decoded;
    const std::string& get() const { return in ? *in : decoded; }
};

// The run record read in place: texts point into the record.
struct RunRecord {
    double delta = 0;
    int curFrame = 0;
    double dt = 0;
    int i = 0;
    int max = 0;
    RecordText nodeId;
    AnimMgr::Origin origin;
    std::optional<int> loopCnt;
    RecordText name;
    RecordText args;
};

const json* find(const json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool readNumber(const json& object, const char* key, double& out) {
    const json* j = find(object, key);
    if (!j || !j->is_number()) return false;
    out = j->get<double>();
    return std::isfinite(out);
}

bool readInt(const json& object, const char* key, int& out) {
    double d = 0;
    // A whole number stored as floating point is accepted: 3.0 reads as 3, while 3.5 is refused.
    if (!readNumber(object, key, d) || std::floor(d) != d || std::fabs(d) > kIntLimit) return false;
    out = static_cast<int>(d);
    return true;
}

bool readText(const json& j, RecordText& out) {
    if (j.is_string()) {
        out.in = &j.get_ref<const std::string&>();
        return true;
    }
    auto scalar = native::scalarFromJson(j);
    if (!scalar || scalar->kind != native::JsonScalar::Kind::Text) return false;
    out.decoded = std::move(scalar->text);
    return true;
}

// Allocates nothing unless a text is in its encoded form; nothing when the data is not a run record.
std::optional<RunRecord> readRecord(const json& rec) {
    if (!rec.is_object()) return std::nullopt;
    RunRecord r;
    const json* origin = find(rec, "default");
    if (!readNumber(rec, "delta", r.delta) || !readInt(rec, "curFrame", r.curFrame) || !readNumber(rec, "dt", r.dt) ||
        !readInt(rec, "i", r.i) || !readInt(rec, "max", r.max) || !origin || !origin->is_object() ||
        !readNumber(*origin, "x", r.origin.x) || !readNumber(*origin, "y", r.origin.y))
        return std::nullopt;
    const json* nodeId = find(rec, "nodeId");
    const json* name = find(rec, "name");
    if (!nodeId || !name || !readText(*nodeId, r.nodeId) || !readText(*name, r.name)) return std::nullopt;
    // A missing or null count means endless passes; a count of the wrong type makes the whole
    // record invalid.
    if (const json* loop = find(rec, "loopCnt"); loop && !loop->is_null()) {
        int n = 0;
        if (!readInt(rec, "loopCnt", n)) return std::nullopt;
        r.loopCnt = n;
    }
    if (const json* args = find(rec, "args"); args && !args->is_null() && !readText(*args, r.args))
        return std::nullopt;
    return r;
}

json loopField(std::optional<int> loopCnt) { return loopCnt ? json(*loopCnt) : json(nullptr); }

// The keys must match those in readRecord and in the save lambda of step. Texts are copied here,
// so the borrowed strings are no longer needed afterwards.
json makeRecord(const RunRecord& r) {
    return {{"delta", r.delta},     {"curFrame", r.curFrame},
            {"dt", r.dt},           {"i", r.i},
            {"max", r.max},         {"nodeId", native::textToJson(r.nodeId.get())},
            {"default", {{"x", r.origin.x}, {"y", r.origin.y}}},
            {"loopCnt", loopField(r.loopCnt)},
            {"name", native::textToJson(r.name.get())},
            {"args", native::textToJson(r.args.get())}};
}

}  // namespace

AnimMgr::AnimMgr(Api& api) : api_(api) {}

AnimMgr::~AnimMgr() {
    // Handlers of timers and nodes hold weak tokens to self_; dropping it first turns those that
    // outlive the manager into no-ops.
    self_.reset();
    for (auto& [id, entry] : entries_)
        if (auto t = entry.timer.lock(); t && t->playing) t->stop();
}

void AnimMgr::init(vm::Machine& machine) {
    XVM = &machine;
    // The hook holds a bare this, so the machine must not register animations after the manager is
    // gone.
    machine.hooks.registAnimation = [this](const vm::AnimationRecord& record) { registAnimation(record); };
}

void AnimMgr::registAnimation(const vm::AnimationRecord& record) { store_.ZEK_registAnimation(record.json); }

bool AnimMgr::registArgument(const std::string& nodeId, const std::string& key, const vm::Value& value) {
    if (value.isNumber()) return store_.ZEK_registNumberValue(nodeId, key, value.number());
    return store_.ZEK_registStringValue(nodeId, key, value.toText());
}

// Whether the timer is still the one its id stands for. Before the start flag is set a timer that
// is not playing counts too, because run makes its first step before starting it; afterwards a
// stopped timer is no longer current.
bool AnimMgr::current(const Timer& timer) const {
    if (!timer.id) return false;
    auto it = entries_.find(*timer.id);
    if (it == entries_.end() || it->second.timer.lock().get() != &timer) return false;
    return !it->second.started || timer.playing;
}

// Ends a timer and hands its callback to the caller, who calls it when the animation finished and
// drops it when it was cancelled. The entry goes only if it belongs to this very timer, so an
// outdated one cannot remove its successor. The caller must keep the timer alive.
AnimMgr::Callback AnimMgr::release(Timer& timer) {
    Callback callback;
    if (timer.id)
        if (auto it = entries_.find(*timer.id); it != entries_.end() && it->second.timer.lock().get() == &timer) {
            callback = std::move(it->second.callback);
            entries_.erase(it);
        }
    timer.stop();
    return callback;
}

std::shared_ptr<Timer> AnimMgr::makeTimer(const std::string& id, json record, Callback callback) {
    // Entries hold weak pointers, so those whose timers are gone are cleared out here.
    std::erase_if(entries_, [](const auto& kv) { return kv.second.timer.expired(); });
    auto timer = Timer::create(
        api_, id, vm::Value(0.0),
        [token = std::weak_ptr<AnimMgr*>(self_)](Timer& t, double elapsed) {
            if (auto m = token.lock()) (*m)->animUpdate(t, elapsed);
        },
        true, std::nullopt, std::move(record));
    timer->kind = handler_kind::kKeyframeStep;
    // Also displaces a timer that is not registered yet: when a macro in the first step of run
    // plays another animation on the same node, the outer timer stops being current and its step
    // ends.
    entries_[id] = Entry{timer, std::move(callback), false};
    return timer;
}

void AnimMgr::addExitHandler(Node& node) {
    node.registOnExit(kExitTag, [token = std::weak_ptr<AnimMgr*>(self_)](Node& n) {
        auto m = token.lock();
        if (!m) return;
        AnimMgr& mgr = **m;
        // Looked up at exit, so the handler acts on whichever timer the node has by then. The
        // callback that release returns is dropped: leaving is not finishing.
        if (auto t = mgr.api_.FindTimer(timerId(n.id))) {
            mgr.store_.ZEK_deleteNodeValue(n.id);
            mgr.release(*t);
        }
    });
}

void AnimMgr::run(const std::string& name, int index, int start, std::optional<int> end, double frameSeconds,
                  std::optional<int> passes, const std::shared_ptr<Node>& node, const std::string& args,
                  Callback callback) {
    if (!node) return;
    const auto [x, y] = node->position();
    RunRecord r;
    r.curFrame = start;
    r.dt = frameSeconds;
    r.i = index;
    r.max = end ? *end : maxFrame(name, index);
    r.nodeId.in = &node->id;
    r.origin = {x, y};
    r.loopCnt = passes;
    r.name.in = &name;
    r.args.in = &args;
    const std::string id = timerId(node->id);
    // The replaced animation's callback is dropped without a call.
    if (auto old = api_.FindTimer(id)) release(*old);
    auto timer = makeTimer(id, makeRecord(r), std::move(callback));
    // Shows the first frame at once instead of one tick later. An animation that ends or is
    // replaced in this step must not be started, as that would register it over its successor.
    if (step(*timer, 0) == Outcome::Ended) return;
    timer->run();
    entries_[id].started = true;
    addExitHandler(*node);
}

std::shared_ptr<Timer> AnimMgr::restoreTimer(const json& userdata, Callback callback) {
    auto r = readRecord(userdata);
    if (!r) {
        base::logLine("keyframe timer: the saved data is not a keyframe run record");
        return nullptr;
    }
    // The texts in r point into userdata, so they are copied before the old timer is released,
    // which may own that data.
    const std::string nodeId = r->nodeId.get();
    const std::string id = timerId(nodeId);
    json record = makeRecord(*r);
    if (auto old = api_.FindTimer(id)) release(*old);
    auto timer = makeTimer(id, std::move(record), std::move(callback));
    timer->run();
    entries_[id].started = true;
    // The node may be absent; the timer is returned all the same, and its next step ends it if the
    // node still cannot be found.
    if (auto node = api_.FindNode(nodeId)) addExitHandler(*node);
    return timer;
}

void AnimMgr::stop(Node& node) {
    auto timer = api_.FindTimer(timerId(node.id));
    if (!timer) return;
    // The callback is dropped, unlike in forceFinalNodeAndStop, which calls it.
    release(*timer);
    node.unregistOnExit(kExitTag);
}

void AnimMgr::forceFinalNodeAndStop(Node& node) {
    auto timer = api_.FindTimer(timerId(node.id));
    if (!timer) return;
    // A copy, because the texts read from it must stay valid while macros of the remaining frames
    // run.
    const json rec = timer->userdata;
    Callback callback = release(*timer);
    // Before the callback, which may start another animation on the node.
    node.unregistOnExit(kExitTag);
    if (auto r = readRecord(rec)) {
        // The remaining frames are applied in order at their end state, texts included, so events
        // and values set only in a middle frame are not lost. Passes still to come are not played.
        for (int f = r->curFrame; f <= r->max; ++f)
            adjustFrame(r->name.get(), r->i, f, 1, node, r->origin, r->args.get(), false);
    } else {
        base::logLine("keyframe timer " + *timer->id + ": its data is not a keyframe run record");
    }
    if (callback) callback();
}

void AnimMgr::animUpdate(Timer& timer, double elapsed) {
    // Release or a macro may take the timer out of the registry, while step still uses its user
    // data.
    auto keep = timer.shared_from_this();
    if (!current(timer)) {
        timer.stop();
        return;
    }
    step(timer, elapsed);
}

AnimMgr::Outcome AnimMgr::step(Timer& timer, double elapsed) {
    json& rec = timer.userdata;
    auto read = readRecord(rec);
    if (!read) {
        base::logLine("keyframe timer " + timer.id.value_or("") + ": its data is not a keyframe run record");
        release(timer);
        return Outcome::Ended;
    }
    RunRecord& r = *read;
    auto node = api_.FindNode(r.nodeId.get());
    if (!node) {
        // Without its node the animation is cancelled: its stored values go and the callback is
        // not called.
        store_.ZEK_deleteNodeValue(r.nodeId.get());
        release(timer);
        return Outcome::Ended;
    }
    r.delta += elapsed;
    // A frame without duration is complete at once. With dt 0.1 and ticks of 0.04, t is 0.4, 0.8
    // and then 1, capped from 1.2.
    const double t = r.dt > 0 ? std::min(r.delta / r.dt, 1.0) : 1.0;
    adjustFrame(r.name.get(), r.i, r.curFrame, t, *node, r.origin, r.args.get(), false);
    // A macro of the frame stopped the animation or played another one on the node.
    if (!current(timer)) return Outcome::Ended;

    // Written after the frame's macros, so a save made by one of them holds the progress from
    // before this step. The text fields stay untouched because r points into them.
    auto save = [&] {
        rec["delta"] = r.delta;
        rec["curFrame"] = r.curFrame;
        rec["loopCnt"] = loopField(r.loopCnt);
    };
    if (r.delta >= r.dt) {
        // The call above already had t at 1 and ran the texts. This one sets the numbers again,
        // over changes a macro may have made, without running a macro twice.
        adjustFrame(r.name.get(), r.i, r.curFrame, 1, *node, r.origin, r.args.get(), true);
        // The excess carries over, 0.12 against 0.1 leaving 0.02. One tick completes one frame
        // even when it is longer than several, so no frame's events are skipped.
        r.delta -= r.dt;
        r.curFrame += 1;
        if (r.curFrame >= r.max) {
            // Without a count the passes go on endlessly. A count of 2 drops to 1 and plays again,
            // then to 0 and ends; a count of 0 also ends after one pass.
            if (r.loopCnt && --*r.loopCnt <= 0) {
                store_.ZEK_deleteNodeValue(r.nodeId.get());
                // Values and entry go before the callback, which may start a new animation on the
                // same node.
                Callback callback = release(timer);
                if (callback) callback();
                return Outcome::Ended;
            }
            r.curFrame = 0;
            r.delta = 0;
            adjustFrame(r.name.get(), r.i, r.max, 1, *node, r.origin, r.args.get(), true);
            // Frame 0 at once, unless it ends the pass again: then the next pass waits for the next frame.
            if (r.max > 1) {
                // A full duration makes the repeated step complete frame 0 and keep elapsed as
                // progress into frame 1. As max is above 1, that step cannot end the pass, so the
                // recursion goes one level deep.
                r.delta = r.dt;
                save();
                return step(timer, elapsed);
            }
        }
    }
    save();
    return Outcome::Going;
}

void AnimMgr::adjustFrame(std::string_view name, int index, int frame, double t, Node& node, Origin origin,
                          std::string_view args, bool numericOnly) {
    // A macro may remove the last other owner of the node while its channels are being applied.
    auto keep = node.weak_from_this().lock();
    if (node.isDestroyed) return;
    const auto prev = store_.ZEK_getFrame(name, index, frame - 1, node.id, args);
    const auto cur = store_.ZEK_getFrame(name, index, frame, node.id, args);
    if (!cur.track) return;
    const int channels = numericOnly ? native::kFirstTextChannel : native::kKeyframeChannels;
    for (int c = 0; c < channels && !node.isDestroyed; ++c) {
        if (c < native::kFirstTextChannel) {
            auto now = store_.ZEK_getNumberVal(cur, c);
            if (!now) continue;
            // Without an earlier value, as on a first frame, the channel starts from its own
            // target and does not move.
            const native::KeyframeNumber before = store_.ZEK_getNumberVal(prev, c).value_or(*now);
            applyNumber(node, c,
                        {interpolation(t, before.value, now->value), interpolation(t, before.offset, now->offset),
                         interpolation(t, before.factor, now->factor)},
                        origin);
        } else if (t >= 1) {
            if (const std::string* text = store_.ZEK_getStringVal(cur, c)) applyText(node, c, *text);
        }
    }
}

void AnimMgr::applyNumber(Node& node, int channel, const native::KeyframeNumber& n, Origin origin) {
    switch (channel) {
        // The origin is the position at the start of the run, so repeated passes do not add up.
        // With origin 100, value 20 and offset 5, factor 1 gives 125 and factor 0 gives 25,
        // independent of the start.
        case 0: node.setPositionX(origin.x * n.factor + n.value + n.offset); break;
        case 1: node.setPositionY(origin.y * n.factor + n.value + n.offset); break;
        case 2: node.setScaleX(n.value); break;
        case 3: node.setScaleY(n.value); break;
        case 4: node.setRotate(n.value); break;
        case 5:
        case 6:
        case 7: {
            auto color = node.getColor();
            // Each colour channel is its own track, so the other two components are read and
            // written back unchanged.
            color[channel - 5] = n.value;
            node.setColor(color[0], color[1], color[2]);
            break;
        }
        case 8: node.setOpacity(n.value); break;
        default: break;
    }
}

void AnimMgr::applyText(Node& node, int channel, const std::string& text) {
    switch (channel) {
        case 9:
            if (!XVM) {
                base::logLine("keyframe event " + text + " on " + node.id + ": no script machine");
                return;
            }
            // Set before the call so the macro can tell which node raised it; an empty text sets
            // the variable and runs nothing.
            XVM->vars().set(kNodeNameVariable, vm::Value(node.id));
            if (text.empty()) return;
            if (!XVM->macro(text)) {
                base::logLine("keyframe event on " + node.id + ": no macro named " + text);
                return;
            }
            XVM->call(text);
            break;
        case 10:
            if (auto it = functions.find(text); it != functions.end() && it->second) {
                auto f = it->second;  // the function may change the table
                f();
            }
            break;
        case 11:
            if (node.type == "Sprite" && setImage) setImage(node, text);
            break;
        default: break;
    }
}

}  // namespace kova
