/*
 * Turns the engine's touch events into node callbacks, scene hooks and backlog scrolling. One
 * finger's events and the whole set of fingers arrive through two listeners, both muted unless the
 * scene's screen is running. The first leaves its pressed node in touchNode; the second measures
 * the fingers in touchGesture and, when the last one lifts without a gesture, uses that touchNode
 * for the tap. A drag out of the node clears touchNode, and so cancels the tap. Node callbacks go
 * through defer, while raw callbacks and scene hooks run inside the event.
 */
#include "api/input/TouchManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/Scene.h"
#include "api/Timer.h"
#include "api/animation/AnimMgr.h"
#include "api/animation/TweenAction.h"
#include "api/animation/TweenSimple.h"
#include "base/Log.h"
#include "vm/TryCatch.h"

namespace kova {
namespace {

// The clock's starting point is arbitrary, so only the difference of two readings means anything.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

constexpr double kFeedbackSeconds = 0.2;
constexpr double kFeedbackGrowth = 10;  // points each way
constexpr double kAnimFrameSeconds = 0.01;
constexpr double kMomentumDecay = 0.9;

bool backlogShowing(const Api& api) { return api.hooks.backlogShowing && api.hooks.backlogShowing(); }

void backlogScroll(const Api& api, double dy) {
    if (api.hooks.backlogScroll) api.hooks.backlogScroll(dy);
}

void printFailure(const std::string& message) { base::logLine(message); }

}  // namespace

TouchManager::TouchManager(Api& api) : clock(steadySeconds), api_(api), input_(api.input()) {}

TouchManager::~TouchManager() { stopListening(); }

// Only the node list is emptied; raw callbacks stay registered, and count goes on rising from one
// scene to the next.
void TouchManager::SetScene(Scene& scene) {
    clearNode();
    listen(scene.scene);
}

// The old pair of listeners goes first, since their ids are about to be overwritten. The lambdas
// hold a bare `this`, which is why the destructor must remove them too.
void TouchManager::listen(const engine::Node::Ptr& screen) {
    stopListening();
    screen_ = screen;
    engine::TouchListener one;
    one.began = [this](const engine::Touch& t) { return listening() && onTouchBegan(t); };
    one.moved = [this](const engine::Touch& t) {
        if (listening()) onTouchMoved(t);
    };
    one.ended = [this](const engine::Touch& t) {
        if (listening()) onTouchEnded(t);
    };
    touchListener_ = input_.addTouchListener(std::move(one));
    engine::TouchesListener all;
    all.began = [this](const std::vector<engine::Touch>& t) {
        if (listening()) onMultiTouchBegan(t);
    };
    all.moved = [this](const std::vector<engine::Touch>& t) {
        if (listening()) onMultiTouchMoved(t);
    };
    all.ended = [this](const std::vector<engine::Touch>& t) {
        if (listening()) onMultiTouchEnded(t);
    };
    all.cancelled = [this](const std::vector<engine::Touch>& t) {
        if (listening()) onMultiTouchCanceled(t);
    };
    touchesListener_ = input_.addTouchesListener(std::move(all));
}

void TouchManager::stopListening() {
    // An id of 0 stands for no listener, so a second call in a row removes nothing.
    if (touchListener_) input_.removeListener(touchListener_);
    if (touchesListener_) input_.removeListener(touchesListener_);
    touchListener_ = touchesListener_ = 0;
    screen_.reset();
}

// The screen is held weakly: the manager does not keep it alive, and once it is gone every event
// is ignored.
bool TouchManager::listening() const {
    auto screen = screen_.lock();
    return screen && screen->isRunning();
}

void TouchManager::clearNode() { nodes.clear(); }

// Dropping touchNode as well means that a release after the node's exit dispatches no tap.
void TouchManager::removeNode(Node& node) {
    nodes.removeFirst(node);
    node.touchRegisted = false;
    if (touchNode.get() == &node) touchNode.reset();
}

void TouchManager::registNode(const std::shared_ptr<Node>& node) {
    if (!node) return;
    // The exit handler can outlive the manager. It holds self_ weakly, so once the manager is
    // destroyed the lock fails and the handler does nothing.
    std::weak_ptr<TouchManager*> self = self_;
    node->registOnExit(kExitEvent, [self](Node& n) {
        if (auto manager = self.lock()) (*manager)->removeNode(n);
    });
    // The index must be set before the insert, which reads it, and must exceed all earlier ones,
    // because TouchOrder puts the newer of two equal priorities first.
    node->touchIdx = count++;
    nodes.insert(node);
    node->touchRegisted = true;
}

// The borders do not count: on a 100 by 50 node, x = 0 or x = 100 misses and x = 0.5 hits. A node
// of zero width or height is therefore never hit.
bool TouchManager::hits(const Node& node, engine::Vec2 location) {
    if (!node.node) return false;
    const engine::Vec2 p = node.node->convertToNodeSpace(location);
    const auto [w, h] = node.contentSize();
    return 0 < p.x && p.x < w && 0 < p.y && p.y < h;
}

std::shared_ptr<Node> TouchManager::pressTarget(engine::Vec2 location) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (hits(*nodes[i], location)) return nodes[i];
    return nullptr;
}

Scene* TouchManager::currentScene() const { return api_.scene().get(); }

// Each callback has its own Try, so one that fails does not keep the rest from running. Empty
// functions are skipped, as calling one would throw.
void TouchManager::callPoints(IdMap<PointCallback>& list, double x, double y, double z) {
    list.forEach([&](const std::shared_ptr<PointCallback>& f) {
        if (*f) vm::Try([&] { (*f)(x, y, z); }, vm::Catch(printFailure));
    });
}

void TouchManager::callTouches(IdMap<TouchesCallback>& list, const std::vector<engine::Touch>& touches) {
    list.forEach([&](const std::shared_ptr<TouchesCallback>& f) {
        if (*f) vm::Try([&] { (*f)(touches); }, vm::Catch(printFailure));
    });
}

bool TouchManager::onTouchBegan(const engine::Touch& touch) {
    const engine::Vec2 at{touch.x, touch.y};
    callTouchBegan(at.x, at.y, 0);
    // Zero deltas here mean that a release without any move starts no momentum.
    lastClicked = {at.x, at.y, 0, 0};
    api_.StopTimer(kMomentumTimer);
    if (Scene* scene = currentScene()) scene->callKeyHooks(1, hook_code::kTouch, HookPoint{at.x, at.y});

    std::shared_ptr<Node> hit = pressTarget(at);
    if (!hit) return true;
    touchNode = hit;
    // Recorded only once: a press that lands while the node is still enlarged would otherwise take
    // the larger scale for its rest scale, and the node would grow with every quick press.
    if (!hit->sx && hit->node) {
        hit->sx = hit->node->scaleX();
        hit->sy = hit->node->scaleY();
    }
    if (hit->onTouchDown) defer(hit, hit->onTouchDown, at);
    if (!hit->removalTimer) pressFeedback(hit);
    return true;
}

// A node with an onTouchAnim never falls back to the default growth, even when the named animation
// is unknown.
void TouchManager::pressFeedback(const std::shared_ptr<Node>& node) {
    if (node->onTouchAnim) {
        if (const auto* name = std::get_if<std::string>(&*node->onTouchAnim)) {
            AnimMgr& anims = api_.animMgr();
            if (!anims.isAnim(*name)) return;
            const int track = anims.numNode(*name) > 1 ? 1 : 0;
            anims.run(*name, track, 0, std::nullopt, kAnimFrameSeconds, std::nullopt, node);
        } else if (const auto& action = std::get<std::shared_ptr<TweenAction>>(*node->onTouchAnim)) {
            action->run(*node);
        }
        return;
    }
    const auto [w, h] = node->contentSize();
    // The sizes are divisors below, so an empty node gets no feedback.
    if (!(w > 0 && h > 0)) return;
    // Dividing by the size turns points into scale: a 100 by 50 node at rest scale 1 goes to 1.1
    // and 1.2, which adds 10 points to both its width and its height.
    ScaleTo(kFeedbackSeconds, node->sx.value_or(1) + kFeedbackGrowth / w, node->sy.value_or(1) + kFeedbackGrowth / h)
        .run(*node);
}

// Without a recorded rest scale the target is the present scale, so the size does not change.
void TouchManager::shrinkBack(Node& node) {
    if (!node.node) return;
    ScaleTo(kFeedbackSeconds, node.sx.value_or(node.node->scaleX()), node.sy.value_or(node.node->scaleY())).run(node);
}

void TouchManager::onTouchMoved(const engine::Touch& touch) {
    const engine::Vec2 at{touch.x, touch.y};
    callTouchMoved(at.x, at.y, 0);
    // The deltas are taken from the previous event, not from the press; the last one decides the
    // momentum at release.
    const double dx = at.x - lastClicked.x, dy = at.y - lastClicked.y;
    if (backlogShowing(api_)) backlogScroll(api_, dy);
    lastClicked = {at.x, at.y, dx, dy};
    // Once the finger has left the box the press is over: sliding back in does not restore it, and
    // the release calls neither onTouchUp nor any onTouchMiss.
    if (touchNode && touchNode->node && !hits(*touchNode, at)) {
        shrinkBack(*touchNode);
        touchNode.reset();
    }
}

void TouchManager::onTouchEnded(const engine::Touch& touch) {
    callTouchEnded(touch.x, touch.y, 0);
    if (Scene* scene = currentScene()) scene->callKeyHooks(0, hook_code::kTouch, HookPoint{touch.x, touch.y});
    if (backlogShowing(api_) && lastClicked.dy != 0) startMomentum(lastClicked.dy);
}

// Each tick scrolls by 0.9 of the previous amount, kept in the timer's userdata. From dy = 2 it
// scrolls 1.8, 1.62 and so on, and stops at the seventh tick, where 0.96 is below 1. The step
// captures the Api and not the manager, and the timer's fixed name lets the next press stop it.
void TouchManager::startMomentum(double dy) {
    Api& api = api_;
    auto step = [&api](Timer& timer, double) {
        if (!backlogShowing(api)) timer.stop();
        const double next = timer.userdata.value("dy", 0.0) * kMomentumDecay;
        timer.userdata["dy"] = next;
        if (-1 < next && next < 1) timer.stop();
        backlogScroll(api, next);
    };
    Timer::create(api_, std::string(kMomentumTimer), 0.0, std::move(step), true, std::nullopt, nlohmann::json{{"dy", dy}})->run();
}

void TouchManager::onMultiTouchBegan(const std::vector<engine::Touch>& touches) {
    TouchGesture& g = touchGesture;
    g.currentTouchCount += static_cast<int>(touches.size());
    callTouches(multiBegan_, touches);
    for (const engine::Touch& t : touches) g.touches[t.id] = t;
    // The start is measured again only when more fingers are down than at any time before in this
    // touch. A second finger restarts position, distance and clock; lifting it and putting it back
    // does not.
    if (g.currentTouchCount <= g.activeTouchCount) return;
    g.activeTouchCount = g.currentTouchCount;
    const TouchCentre c = touchesCenter(g.touches);
    g.touchStartAvgX = c.x;
    g.touchStartAvgY = c.y;
    g.touchStartClock = clock();
    g.touchStartDistance = touchDistanceSquare(g.touches);
    g.endPending = true;
}

void TouchManager::onMultiTouchMoved(const std::vector<engine::Touch>& touches) {
    // Fingers that were never recorded are not added here. The stored positions matter at the
    // first lift, when the end centre is computed from them.
    callTouches(multiMoved_, touches);
    // The recorded touches follow the fingers.
    for (const engine::Touch& t : touches)
        if (auto it = touchGesture.touches.find(t.id); it != touchGesture.touches.end()) it->second = t;
}

void TouchManager::onMultiTouchEnded(const std::vector<engine::Touch>& touches) {
    TouchGesture& g = touchGesture;
    g.currentTouchCount -= static_cast<int>(touches.size());
    callTouches(multiEnded_, touches);
    for (const engine::Touch& t : touches)
        if (auto it = g.touches.find(t.id); it != g.touches.end()) it->second = t;
    // The end is measured at the first lift after the largest set was reached, while the lifted
    // fingers are still in the table. Later lifts skip this, since a centre of the remaining
    // fingers could not be compared with the start.
    if (g.endPending) {
        const TouchCentre c = touchesCenter(g.touches);
        g.touchEndAvgX = c.x;
        g.touchEndAvgY = c.y;
        g.touchEndDistance = touchDistanceSquare(g.touches);
        g.endPending = false;
    }
    for (const engine::Touch& t : touches) g.touches.erase(t.id);
    if (g.currentTouchCount > 0) return;
    // False when an end arrives with no measured begin, as after a cancel that reset the gesture.
    const bool began = g.activeTouchCount > 0;
    GestureMeasure m;
    m.dx = g.touchEndAvgX - g.touchStartAvgX;
    m.dy = g.touchEndAvgY - g.touchStartAvgY;
    m.elapsed = clock() - g.touchStartClock;
    // The distances are stored squared, with a negative value for none. The roots give the change
    // in plain distance: 10000 to 22500 is 150 - 100 = 50.
    m.touches = g.activeTouchCount;
    if (g.touchStartDistance >= 0 && g.touchEndDistance >= 0)
        m.dd = std::sqrt(g.touchEndDistance) - std::sqrt(g.touchStartDistance);
    // Everything needed is in m by now, so the hooks below already find the state ready for a new
    // touch.
    resetGesture();
    if (!began || touches.empty()) return;
    if (auto name = classifyGesture(m)) {
        if (Scene* scene = currentScene()) scene->callGestureHooks(m.touches, *name);
        return;
    }
    dispatchTap({touches.front().x, touches.front().y});
}

void TouchManager::onMultiTouchCanceled(const std::vector<engine::Touch>& touches) {
    TouchGesture& g = touchGesture;
    g.currentTouchCount -= static_cast<int>(touches.size());
    callTouches(multiCanceled_, touches);
    g.touches.clear();
    // When no finger is left the measures are dropped unclassified, so the cancel leads to no
    // gesture hook and no tap.
    if (g.currentTouchCount <= 0) resetGesture();
}

void TouchManager::resetGesture() {
    TouchGesture& g = touchGesture;
    g.currentTouchCount = 0;
    g.activeTouchCount = 0;
    g.touchStartAvgX = g.touchStartAvgY = 0;
    g.touchEndAvgX = g.touchEndAvgY = 0;
    // -1 and not 0, because 0 would pass for a measured distance.
    g.touchStartDistance = g.touchEndDistance = -1;
    g.endPending = false;
}

void TouchManager::dispatchTap(engine::Vec2 location) {
    if (!touchNode) return;
    // A reference of its own keeps the node alive and comparable even if touchNode is cleared
    // during the calls below.
    const std::shared_ptr<Node> pressed = touchNode;
    if (pressed->onTouchUp && hits(*pressed, location)) defer(pressed, pressed->onTouchUp, location);
    shrinkBack(*pressed);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const std::shared_ptr<Node> other = nodes[i];
        if (other == pressed || !other->onTouchMiss) continue;
        // Running actions and animations are stopped now, before the deferred onTouchMiss, so that
        // they do not compete with what it starts.
        other->StopAction();
        api_.animMgr().stop(*other);
        defer(other, other->onTouchMiss, location);
    }
    touchNode.reset();
}

// The timer owns the node and a copy of the callback until it runs. Exit and removal are tested at
// that moment, not when the call is scheduled; an unset isExited counts as not exited.
void TouchManager::defer(const std::shared_ptr<Node>& node, const TouchCallback& callback, engine::Vec2 location) {
    auto call = [node, callback, location](Timer&, double) {
        if (!node->isExited.value_or(false) && !node->removalTimer) callback(location, *node);
    };
    auto timer = Timer::create(api_, std::nullopt, 0.0, std::move(call), false);
    timer->kind = handler_kind::kNothing;  // the touch is not kept: a load delivers nothing
    timer->run();
}

}  // namespace kova
