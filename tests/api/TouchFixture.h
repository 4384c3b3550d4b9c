#pragma once
// The display API fixture with a scene, touch targets in screen coordinates (y up), synthetic input
// through the real dispatcher, a clock the test sets for the touch manager and a log of callbacks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ApiFixture.h"
#include "api/input/TouchManager.h"
#include "engine/platform/InputDispatcher.h"

namespace apitest {

class TouchTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        scene_ = kova::Scene::create(api());
        defaultClock_ = touch().clock;
        touch().clock = [this] { return touchClock_; };
    }
    void TearDown() override {
        scene_.reset();
        ApiTest::TearDown();
    }

    kova::TouchManager& touch() { return api().touchManager(); }

    // A plain node whose box covers x..x+w, y..y+h of the screen, attached at the top level; its
    // touch callbacks write "down:id", "up:id" and "miss:id" (with the location) into events_.
    std::shared_ptr<kova::Node> target(const std::string& id, float x, float y, float w, float h) {
        auto n = kova::Node::create(api(), id);
        n->setContentSize(w, h);
        n->node->setAnchorPoint({0, 0});
        n->node->setPosition(x, y);
        api().AttachDisplay(n);
        n->onTouchDown = record("down");
        n->onTouchUp = record("up");
        return n;
    }
    // target(), registered for touch with the priority (and as a blocker).
    std::shared_ptr<kova::Node> button(const std::string& id, float x, float y, float w, float h, double priority = 0,
                                       bool blocker = false) {
        auto n = target(id, x, y, w, h);
        n->touchPriority = priority;
        if (blocker) n->perfectPriority = true;
        touch().registNode(n);
        return n;
    }
    kova::TouchCallback record(const std::string& what) {
        return [this, what](std::optional<engine::Vec2> at, kova::Node& n) {
            events_.push_back(what + ":" + n.id);
            if (at) where_.push_back(*at);
        };
    }

    void press(float x, float y, int id = 0) { input().dispatchTouches(engine::TouchPhase::Began, {{id, x, y}}); }
    void move(float x, float y, int id = 0) { input().dispatchTouches(engine::TouchPhase::Moved, {{id, x, y}}); }
    void release(float x, float y, int id = 0) { input().dispatchTouches(engine::TouchPhase::Ended, {{id, x, y}}); }
    void tap(float x, float y) {
        press(x, y);
        release(x, y);
    }
    engine::InputDispatcher& input() { return api().input(); }

    // Gesture hook on the current scene that logs "k:name".
    void logGestures() {
        api().scene()->registTouchGesture("log", [this](int k, const std::string& name) {
            gestures_.push_back(std::to_string(k) + ":" + name);
        });
    }

    std::shared_ptr<kova::Scene> scene_;
    double touchClock_ = 100;
    std::function<double()> defaultClock_;  // the manager's own clock
    std::vector<std::string> events_;
    std::vector<engine::Vec2> where_;
    std::vector<std::string> gestures_;
};

}  // namespace apitest
