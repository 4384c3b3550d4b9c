#pragma once
// Routes touches to the display nodes registered for them and tells gestures apart.
//
// Each touch goes through two paths. The single-touch path gives a press to the first registered
// node (TouchOrder.h) whose box holds it strictly inside (visible or not; pressTarget), shows the press feedback,
// drags a showing backlog and feeds the scene's key hooks (code 1000). The gesture path follows all
// fingers; when the last one lifts it classifies the touch (Gesture.h) and hands a gesture to the
// scene's gesture hooks, or, for a short one-finger tap, dispatches it: the pressed node's
// onTouchUp and every other node's onTouchMiss run from zero-second one-shot timers on the next
// frame's tick, and only for nodes that have not exited by then (onTouchDown likewise at the press).
// A node leaving through an exit effect (removalTimer set) still takes the presses that land on it,
// so nothing beneath answers them, but it shows no feedback and none of its callbacks run.
//
// Press feedback: an onTouchAnim naming a keyframe animation plays its second track (its only one
// when it has a single track) at 0.01 s a frame; a tween action runs; without either the node grows
// by 10 points each way in 0.2 s from its rest scale, the scale it had at its first press.
//
// Raw callbacks (seven lists by id) are called inside the event, protected: a failure prints its
// text and the event goes on. A callback added under a new id during an event first sees the next.
// The hold time of a long touch is measured on `clock` (a monotonic clock in seconds). Main
// thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/IdMap.h"
#include "api/input/Gesture.h"
#include "api/input/TouchOrder.h"
#include "api/nodes/Node.h"
#include "engine/platform/InputDispatcher.h"

namespace kova {

class Api;
class Scene;

class TouchManager {
public:
    // Raw callbacks of a touch: (x, y, button) for presses and releases (button 0 for touches),
    // (x, y, 0) for moves, (0, 0, wheel amount) for the wheel.
    using PointCallback = std::function<void(double x, double y, double z)>;
    using TouchesCallback = std::function<void(const std::vector<engine::Touch>&)>;

    static constexpr const char* kExitEvent = "KOVA_TOUCHMANAGER_EXIT";
    static constexpr const char* kMomentumTimer = "KOVA_ScrollMomentum";

    // Listens to the api's input dispatcher once a scene is set; the Api outlives it.
    explicit TouchManager(Api& api);
    ~TouchManager();
    TouchManager(const TouchManager&) = delete;
    TouchManager& operator=(const TouchManager&) = delete;

    // Forgets every node and listens while the scene's screen runs.
    void SetScene(Scene& scene);
    void clearNode();
    void removeNode(Node& node);
    void registNode(const std::shared_ptr<Node>& node);

    // The single-touch path.
    bool onTouchBegan(const engine::Touch& touch);
    void onTouchMoved(const engine::Touch& touch);
    void onTouchEnded(const engine::Touch& touch);
    // The gesture path.
    void onMultiTouchBegan(const std::vector<engine::Touch>& touches);
    void onMultiTouchMoved(const std::vector<engine::Touch>& touches);
    void onMultiTouchEnded(const std::vector<engine::Touch>& touches);
    void onMultiTouchCanceled(const std::vector<engine::Touch>& touches);

    void addTouchBeganCallback(const std::string& id, PointCallback f) { set(touchBegan_, id, std::move(f)); }
    void removeTouchBeganCallback(std::string_view id) { touchBegan_.erase(id); }
    void addTouchMovedCallback(const std::string& id, PointCallback f) { set(touchMoved_, id, std::move(f)); }
    void removeTouchMovedCallback(std::string_view id) { touchMoved_.erase(id); }
    void addTouchEndedCallback(const std::string& id, PointCallback f) { set(touchEnded_, id, std::move(f)); }
    void removeTouchEndedCallback(std::string_view id) { touchEnded_.erase(id); }
    void addMultiTouchBeganCallback(const std::string& id, TouchesCallback f) { set(multiBegan_, id, std::move(f)); }
    void removeMultiTouchBeganCallback(std::string_view id) { multiBegan_.erase(id); }
    void addMultiTouchMovedCallback(const std::string& id, TouchesCallback f) { set(multiMoved_, id, std::move(f)); }
    void removeMultiTouchMovedCallback(std::string_view id) { multiMoved_.erase(id); }
    void addMultiTouchEndedCallback(const std::string& id, TouchesCallback f) { set(multiEnded_, id, std::move(f)); }
    void removeMultiTouchEndedCallback(std::string_view id) { multiEnded_.erase(id); }
    void addMultiTouchCanceledCallback(const std::string& id, TouchesCallback f) {
        set(multiCanceled_, id, std::move(f));
    }
    void removeMultiTouchCanceledCallback(std::string_view id) { multiCanceled_.erase(id); }

    // The raw lists, called by the scene for mouse buttons, moves and the wheel too.
    void callTouchBegan(double x, double y, double z) { callPoints(touchBegan_, x, y, z); }
    void callTouchMoved(double x, double y, double z) { callPoints(touchMoved_, x, y, z); }
    void callTouchEnded(double x, double y, double z) { callPoints(touchEnded_, x, y, z); }

    // Whether the location lies strictly inside the node's content box (through its engine object's
    // world transform); false for a node without one.
    static bool hits(const Node& node, engine::Vec2 location);
    // The node a press at the location goes to: the first in touch order whose box holds it.
    std::shared_ptr<Node> pressTarget(engine::Vec2 location) const;

    // Seconds on a monotonic clock; replaceable for tests.
    std::function<double()> clock;

    int count = 0;
    TouchOrder nodes;
    std::shared_ptr<Node> touchNode;
    struct LastClicked {
        double x = 0, y = 0, dx = 0, dy = 0;
    } lastClicked;
    struct TouchGesture {
        int activeTouchCount = 0;
        int currentTouchCount = 0;
        double touchStartAvgX = 0, touchStartAvgY = 0;
        double touchStartClock = 0;
        double touchStartDistance = -1;
        double touchEndAvgX = 0, touchEndAvgY = 0;
        double touchEndDistance = -1;
        bool endPending = false;  // the largest set was reached and no finger of it has lifted yet
        TouchTable touches;
    } touchGesture;

private:
    template <class F>
    static void set(IdMap<F>& list, const std::string& id, F f) {
        list.set(id, std::make_shared<F>(std::move(f)));
    }
    static void callPoints(IdMap<PointCallback>& list, double x, double y, double z);
    static void callTouches(IdMap<TouchesCallback>& list, const std::vector<engine::Touch>& touches);

    void listen(const engine::Node::Ptr& screen);
    void stopListening();
    bool listening() const;
    void pressFeedback(const std::shared_ptr<Node>& node);
    void shrinkBack(Node& node);
    void resetGesture();
    void endGesture();
    void dispatchTap(engine::Vec2 location);
    void startMomentum(double dy);
    // Calls the callback from a zero-second one-shot timer unless the node has exited by then.
    void defer(const std::shared_ptr<Node>& node, const TouchCallback& callback, engine::Vec2 location);
    Scene* currentScene() const;

    Api& api_;
    engine::InputDispatcher& input_;
    engine::ListenerId touchListener_ = 0, touchesListener_ = 0;
    std::weak_ptr<engine::Node> screen_;
    IdMap<PointCallback> touchBegan_, touchMoved_, touchEnded_;
    IdMap<TouchesCallback> multiBegan_, multiMoved_, multiEnded_, multiCanceled_;
    // Exit events of registered nodes reach the manager only while it lives.
    std::shared_ptr<TouchManager*> self_ = std::make_shared<TouchManager*>(this);
};

}  // namespace kova
