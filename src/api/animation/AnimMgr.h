#pragma once
// The keyframe animation player. Descriptions go to the frame-animation store once; `run` plays one
// track of one on a node through the node's keyframe timer: id node id + "_ATL_TIMER", interval 0,
// repeating, one step a frame. The timer's user data is the whole run record
//   {delta, curFrame, dt, i, max, nodeId, default: {x, y}, loopCnt (null: no limit), name, args}
// so a save keeps the timer data and `restoreTimer` starts it again; only the callback is kept here,
// beside the timer. A node plays one keyframe animation at a time.
//
// Events of a frame: channel 9 sets "ZEK.노드이름" to the node's id and starts the named macro if
// the machine has one registered (another name is printed and skipped); channel 10 calls the function
// of that name in `functions` (no such function: nothing happens); channel 11 changes the image of a
// "Sprite" node through `setImage`. A channel 9 macro runs inside the step and may delete the node or
// play another animation on it: the frame's remaining channels then apply only to a node that still
// lives, and the step leaves the record and the timer alone once its animation is no longer the
// node's current one.
//
// A looping track whose end frame is 0 or 1 starts its next pass on the next engine frame.
// Stepping allocates nothing while no events run. Timers and exit handlers that outlive the manager do
// nothing. Main thread only, inside the global timer's tick.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/StringMap.h"
#include "native/KeyframeStore.h"
#include "vm/values/Value.h"

namespace vm {
class Machine;
struct AnimationRecord;
}  // namespace vm

namespace kova {

class Api;
class Node;
class Timer;

class AnimMgr {
public:
    using Callback = std::function<void()>;
    struct Origin {
        double x = 0, y = 0;
    };
    static constexpr const char* kExitTag = "KOVA_ANIM_MGR";
    static std::string timerId(std::string_view nodeId) { return std::string(nodeId) + "_ATL_TIMER"; }

    // The Api outlives the manager.
    explicit AnimMgr(Api& api);
    ~AnimMgr();
    AnimMgr(const AnimMgr&) = delete;
    AnimMgr& operator=(const AnimMgr&) = delete;

    // Keeps the machine and takes over its animation registrations.
    void init(vm::Machine& machine);
    void clear() {}
    void registAnimation(const vm::AnimationRecord& record);
    bool isAnim(std::string_view name) const { return store_.ZEK_isExists(name); }
    int numNode(std::string_view name) const { return store_.ZEK_numNode(name); }
    int maxFrame(std::string_view name, int index) const { return store_.ZEK_getMaxFrame(name, index); }

    // Plays track `index` from `start` to `end` (the track's end frame when none), `frameSeconds` a
    // frame, `passes` times (none: without end). The callback runs when the last pass ends or the
    // animation is forced to its end.
    void run(const std::string& name, int index, int start, std::optional<int> end, double frameSeconds,
             std::optional<int> passes, const std::shared_ptr<Node>& node, const std::string& args = "",
             Callback callback = {});
    // Ends the node's animation where it is, without the callback.
    void stop(Node& node);
    // Applies the node's remaining frames at once, in order, then runs the callback.
    void forceFinalNodeAndStop(Node& node);
    // A number is kept as a number, anything else as its text.
    bool registArgument(const std::string& nodeId, const std::string& key, const vm::Value& value);
    static double interpolation(double t, double a, double b) { return (1 - t) * a + t * b; }
    // Applies frame `frame` at `t` (0 to 1) on channels 0-11, or 0-8 only; events need t >= 1.
    void adjustFrame(std::string_view name, int index, int frame, double t, Node& node, Origin origin,
                     std::string_view args, bool numericOnly);
    // One step of a keyframe timer, `elapsed` seconds after its previous one.
    void animUpdate(Timer& timer, double elapsed);

    // Starts a keyframe timer again from its saved user data; nothing (printed) when the data is not a
    // run record.
    std::shared_ptr<Timer> restoreTimer(const nlohmann::json& userdata, Callback callback = {});

    native::KeyframeStore& store() { return store_; }
    const native::KeyframeStore& store() const { return store_; }

    vm::Machine* XVM = nullptr;
    // What channel 10 may call, by name; empty unless someone fills it.
    std::map<std::string, std::function<void()>, std::less<>> functions;
    // Changes a sprite's image (channel 11).
    std::function<void(Node&, const std::string& path)> setImage;

private:
    enum class Outcome { Going, Ended };
    struct Entry {
        std::weak_ptr<Timer> timer;
        Callback callback;
        bool started = false;
    };

    Outcome step(Timer& timer, double elapsed);
    void applyNumber(Node& node, int channel, const native::KeyframeNumber& n, Origin origin);
    void applyText(Node& node, int channel, const std::string& text);
    // Whether the timer still plays its node's current animation (or is about to start it).
    bool current(const Timer& timer) const;
    // Stops the timer and forgets it; gives its callback when it was the current one.
    Callback release(Timer& timer);
    std::shared_ptr<Timer> makeTimer(const std::string& id, nlohmann::json record, Callback callback);
    void addExitHandler(Node& node);

    Api& api_;
    native::KeyframeStore store_;
    base::StringMap<Entry> entries_;  // by timer id
    std::shared_ptr<AnimMgr*> self_ = std::make_shared<AnimMgr*>(this);
};

}  // namespace kova
