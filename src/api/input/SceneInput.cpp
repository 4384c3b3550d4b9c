/*
 * Brings the engine's keyboard and mouse events to a scene's hooks. SceneInput listens as long as
 * it exists but acts only while the scene's screen is running. Keys go to the key hooks; mouse
 * events other than the left button go to the touch manager first, then to the key hooks or the
 * hover images. Handlers may replace the scene, so the paths that call hooks hold a shared pointer
 * to it until they are done.
 */
#include "api/input/SceneInput.h"

#include "api/Api.h"
#include "api/Scene.h"
#include "api/Timer.h"
#include "api/input/HoverImages.h"
#include "api/input/TouchManager.h"
#include "api/nodes/Node.h"

namespace kova {
namespace {

// The click catchers that a held Ctrl advances every frame.
constexpr const char* kSkipTargets[] = {"KOVA_Dialog_touch", "ClickWait"};

}  // namespace

void Scene::registKeyboard(const std::string& id, KeyHook::Function func, vm::Value arg,
                           std::optional<vm::Value> stop) {
    // kind and macro are left empty here, which marks the hook as one that a save cannot keep.
    KeyHook hook;
    hook.func = std::move(func);
    hook.arg = std::move(arg);
    hook.stop = std::move(stop);
    keyboards.regist(id, std::move(hook));
}

void Scene::unregistKeyboard(const std::string& id) { keyboards.unregist(id); }
void Scene::pauseAllKeyboard(const vm::Value& tag) { keyboards.pauseAll(tag); }
void Scene::playAllKeyboard(const vm::Value& tag) { keyboards.playAll(tag); }

void Scene::registTouchGesture(const std::string& id, GestureHook::Function func, std::optional<vm::Value> stop) {
    GestureHook hook;
    hook.func = std::move(func);
    hook.stop = std::move(stop);
    touchGestures.regist(id, std::move(hook));
}

void Scene::unregistTouchGesture(const std::string& id) { touchGestures.unregist(id); }
void Scene::pauseAllTouchGesture(const vm::Value& tag) { touchGestures.pauseAll(tag); }
void Scene::playAllTouchGesture(const vm::Value& tag) { touchGestures.playAll(tag); }
void Scene::holdAllTouchGesture(const vm::Value& tag) { touchGestures.holdAll(tag); }
void Scene::releaseAllTouchGesture(const vm::Value& tag) { touchGestures.releaseAll(tag); }

void Scene::callKeyHooks(int press, int code, std::optional<HookPoint> at) {
    // A hook may make a new scene and drop this one.
    auto keep = shared_from_this();
    keyboards.deliver([&](KeyHook& hook) { hook.func(press, code, hook.arg, at); });
}

void Scene::callGestureHooks(int touches, const std::string& name) {
    auto keep = shared_from_this();
    touchGestures.deliver([&](GestureHook& hook) { hook.func(touches, name); });
}

SceneInput::SceneInput(Scene& scene, engine::InputDispatcher& input) : scene_(scene), input_(input) {
    // The listeners capture this, so their ids are kept for the destructor to remove them.
    keyListener_ = input_.addKeyListener([this](const engine::KeyEvent& e) {
        if (active()) onKey(e);
    });
    mouseListener_ = input_.addMouseListener([this](const engine::MouseEvent& e) {
        if (active()) onMouse(e);
    });
}

SceneInput::~SceneInput() {
    input_.removeListener(keyListener_);
    input_.removeListener(mouseListener_);
}

bool SceneInput::active() const { return scene_.scene && scene_.scene->isRunning(); }

void SceneInput::onKey(const engine::KeyEvent& e) {
    // Repeats are dropped before anything else, so holding Ctrl does not start the skip timer
    // again and again.
    if (e.repeat) return;
    auto keep = scene_.shared_from_this();
    const int code = static_cast<int>(e.code);
    if (e.pressed) {
        // The permission is checked at the press alone. The release stops the timer without
        // asking, so a skip still ends if the permission was withdrawn while Ctrl was down.
        if (e.code == engine::KeyCode::Ctrl && scene_.api().SkipAllowStatus) startCtrlSkip();
        scene_.callKeyHooks(1, code);
        return;
    }
    if (e.code == engine::KeyCode::Ctrl) scene_.api().StopTimer(kCtrlSkipTimer);
    scene_.callKeyHooks(0, code);
}

void SceneInput::startCtrlSkip() {
    Api& api = scene_.api();
    // Captures the Api and not this, so the timer's callback does not depend on the SceneInput
    // that started it.
    auto skip = [&api](Timer&, double) {
        for (const char* id : kSkipTargets) {
            // Looked up by id on every run, because the targets come and go while Ctrl is held.
            auto node = api.FindNode(id);
            if (!node || !node->onTouchUp) continue;
            // The handler is called through a copy, since it may clear or replace the node's own
            // onTouchUp while it runs.
            auto onTouchUp = node->onTouchUp;
            onTouchUp(std::nullopt, *node);
        }
    };
    Timer::create(api, std::string(kCtrlSkipTimer), 0.0, std::move(skip), true)->run();
}

void SceneInput::onMouse(const engine::MouseEvent& e) {
    // The touch manager's handlers run before the scene is used again below, so the scene has to
    // be held from here and not just inside callKeyHooks.
    auto keep = scene_.shared_from_this();
    Api& api = scene_.api();
    TouchManager& touch = api.touchManager();
    switch (e.action) {
    case engine::MouseAction::Down:
    case engine::MouseAction::Up: {
        if (e.button == 0) return;  // the left button arrives as a touch
        const bool down = e.action == engine::MouseAction::Down;
        if (down) touch.callTouchBegan(e.x, e.y, e.button);
        else touch.callTouchEnded(e.x, e.y, e.button);
        // Button 1 pressed arrives as press 1 with code 1001, and released as press 0 with the
        // same code.
        scene_.callKeyHooks(down ? 1 : 0, hook_code::kMouseButton + e.button, HookPoint{e.x, e.y});
        return;
    }
    case engine::MouseAction::Scroll: {
        // A scroll is handed on as a move at (0, 0) with the wheel amount as third argument; a
        // real move passes 0 there.
        touch.callTouchMoved(0, 0, e.scrollY);
        // The backlog hook is optional and gets the first chance at the wheel: a scrollY of -2
        // reaches it as -60, and if it returns true the key hooks hear nothing.
        const bool taken = api.hooks.backlogScroll && api.hooks.backlogScroll(e.scrollY * 30.0);
        // The point carries the wheel's two amounts here, not a cursor position.
        if (!taken) scene_.callKeyHooks(1, hook_code::kWheel, HookPoint{e.scrollX, e.scrollY});
        return;
    }
    case engine::MouseAction::Move:
        touch.callTouchMoved(e.x, e.y, 0);
        api.hoverImages().update({e.x, e.y});
        return;
    }
}

}  // namespace kova
