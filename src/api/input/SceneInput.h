#pragma once
// The input side of a scene: its two tables of hooks (key hooks and touch-gesture hooks) and its
// keyboard and mouse listeners on the engine's input dispatcher.
//
// Hooks are called in registration order. A hook may register and remove hooks of its own table
// while an event is delivered: a removed hook gets nothing more, and a hook registered during the
// delivery (new, or replacing one under the same id) first gets the next event. A paused hook
// (`stop` holds the tag of whoever paused it) is not called; pausing overwrites an earlier tag,
// playing clears only the hooks that carry its tag. Gesture hooks can also be held: holds stack
// (the newest tag in `stop`, the earlier ones beside it) and a hook plays when its last hold is
// released.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/IdMap.h"
#include "engine/platform/InputDispatcher.h"
#include "vm/values/Value.h"

namespace kova {

class Api;
class Scene;

// Where a pointer event happened (touches and mouse buttons), or the wheel's amounts.
struct HookPoint {
    double x = 0, y = 0;
};

// Key codes of pointer events handed to key hooks.
namespace hook_code {
inline constexpr int kTouch = 1000;       // a touch, or the left mouse button
inline constexpr int kMouseButton = 1000;  // plus the button's number
inline constexpr int kWheel = 1005;
}  // namespace hook_code

struct KeyHook {
    // press 1 or 0, the key code, `arg`, and the pointer position (none for keys).
    using Function = std::function<void(int press, int code, const vm::Value& arg, std::optional<HookPoint> at)>;
    Function func;
    vm::Value arg;
    std::optional<vm::Value> stop;
    std::uint64_t since = 0;  // the delivery during which it was registered
    // Its HandlerDescriptor kind and macro (HandlerKinds.h); an empty kind: a save cannot keep it.
    std::string kind;
    std::optional<std::string> macro;
};

struct GestureHook {
    // The most fingers down at once and the gesture's name.
    using Function = std::function<void(int touches, const std::string& name)>;
    Function func;
    std::optional<vm::Value> stop;
    // The tags of the holds taken before the one in `stop` and not yet released, oldest first; a
    // save keeps them beside `stop`.
    std::vector<vm::Value> earlierStops;
    std::uint64_t since = 0;
    std::string kind;  // as for key hooks
    std::optional<std::string> macro;
};

template <class Hook>
class HookTable {
public:
    static constexpr bool kHolds = requires(Hook h) { h.earlierStops; };

    // Replaces a hook under the same id; a stop value registers it paused (a nil value does not).
    void regist(const std::string& id, Hook hook) {
        if (hook.stop && hook.stop->isNil()) hook.stop.reset();
        if constexpr (kHolds) {
            std::erase_if(hook.earlierStops, [](const vm::Value& t) { return t.isNil(); });
            if (!hook.stop && !hook.earlierStops.empty()) {
                hook.stop = std::move(hook.earlierStops.back());
                hook.earlierStops.pop_back();
            }
        }
        hook.since = serial_;
        hooks_.set(id, std::make_shared<Hook>(std::move(hook)));
    }
    void unregist(std::string_view id) { hooks_.erase(id); }
    // Overwrites every tag (earlier holds included); a nil tag plays every hook.
    void pauseAll(const vm::Value& tag) {
        hooks_.forEach([&](const std::shared_ptr<Hook>& h) {
            if (tag.isNil()) h->stop.reset();
            else h->stop = tag;
            if constexpr (kHolds) h->earlierStops.clear();
        });
    }
    // Plays every hook whose `stop` is the tag, whatever held it before.
    void playAll(const vm::Value& tag) {
        hooks_.forEach([&](const std::shared_ptr<Hook>& h) {
            if (!h->stop || *h->stop != tag) return;
            h->stop.reset();
            if constexpr (kHolds) h->earlierStops.clear();
        });
    }
    // A hold on every hook by the tag, on top of those it has; a nil tag takes no hold.
    void holdAll(const vm::Value& tag) requires kHolds {
        if (tag.isNil()) return;
        hooks_.forEach([&](const std::shared_ptr<Hook>& h) {
            if (h->stop) h->earlierStops.push_back(std::move(*h->stop));
            h->stop = tag;
        });
    }
    // Releases the newest hold of the tag on every hook; a hook without holds plays.
    void releaseAll(const vm::Value& tag) requires kHolds {
        hooks_.forEach([&](const std::shared_ptr<Hook>& h) {
            if (!h->stop) return;
            if (*h->stop == tag) {
                h->stop.reset();
                if (h->earlierStops.empty()) return;
                h->stop = std::move(h->earlierStops.back());
                h->earlierStops.pop_back();
                return;
            }
            auto& earlier = h->earlierStops;
            auto it = std::find(earlier.rbegin(), earlier.rend(), tag);
            if (it != earlier.rend()) earlier.erase(std::next(it).base());
        });
    }
    std::shared_ptr<Hook> find(std::string_view id) const { return hooks_.find(id); }
    std::size_t size() const { return hooks_.size(); }
    // The ids in registration order (saves walk them).
    std::vector<std::string> ids() const { return hooks_.ids(); }

    // Calls call(hook) for every hook without a stop tag that was there when the delivery began.
    template <class F>
    void deliver(F&& call) {
        const std::uint64_t mine = ++serial_;
        hooks_.forEach([&](const std::shared_ptr<Hook>& h) {
            if (h->since < mine && !h->stop && h->func) call(*h);
        });
    }

private:
    IdMap<Hook> hooks_;
    std::uint64_t serial_ = 0;
};

using KeyHookTable = HookTable<KeyHook>;
using GestureHookTable = HookTable<GestureHook>;

// The scene's keyboard and mouse listeners, active while the scene's screen is the running one;
// removed with the scene. Keys held down give one press (the platform's repeats are ignored).
class SceneInput {
public:
    SceneInput(Scene& scene, engine::InputDispatcher& input);
    ~SceneInput();
    SceneInput(const SceneInput&) = delete;
    SceneInput& operator=(const SceneInput&) = delete;

    static constexpr const char* kCtrlSkipTimer = "KOVA_CtrlSkip";

private:
    bool active() const;
    void onKey(const engine::KeyEvent& e);
    void onMouse(const engine::MouseEvent& e);
    void startCtrlSkip();

    Scene& scene_;
    engine::InputDispatcher& input_;
    engine::ListenerId keyListener_ = 0, mouseListener_ = 0;
};

}  // namespace kova
