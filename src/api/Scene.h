#pragma once
// The root of everything on screen: an engine screen with one layer that holds every top-level node.
// Making a Scene replaces the running screen at once (the old screen's exit empties the display
// registry first) and makes it current. The scene owns the key hooks and gesture hooks and listens
// to the keyboard and mouse while its screen runs (SceneInput.h).
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "api/input/SceneInput.h"
#include "engine/scene/Node.h"

namespace kova {

class Api;
class Node;

class Scene : public std::enable_shared_from_this<Scene> {
public:
    static std::shared_ptr<Scene> create(Api& api);
    explicit Scene(Api& api);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string type = "Scene";
    engine::Node::Ptr scene;  // the engine's screen
    engine::Node::Ptr layer;  // its one layer
    KeyHookTable keyboards;
    GestureHookTable touchGestures;

    // Hooks (SceneInput.cpp).
    void registKeyboard(const std::string& id, KeyHook::Function func, vm::Value arg = {},
                        std::optional<vm::Value> stop = std::nullopt);
    void unregistKeyboard(const std::string& id);
    void pauseAllKeyboard(const vm::Value& tag);
    void playAllKeyboard(const vm::Value& tag);
    void registTouchGesture(const std::string& id, GestureHook::Function func,
                            std::optional<vm::Value> stop = std::nullopt);
    void unregistTouchGesture(const std::string& id);
    void pauseAllTouchGesture(const vm::Value& tag);
    void playAllTouchGesture(const vm::Value& tag);
    // Stacking pauses (GestureHookTable::holdAll, releaseAll): a hook held by several tags plays
    // once each of them has released it.
    void holdAllTouchGesture(const vm::Value& tag);
    void releaseAllTouchGesture(const vm::Value& tag);
    // Every active key hook with (press, code, its argument, at).
    void callKeyHooks(int press, int code, std::optional<HookPoint> at = std::nullopt);
    // Every active gesture hook with (touches, name).
    void callGestureHooks(int touches, const std::string& name);

    // The node's engine object goes onto the layer; its position and scale are not re-applied.
    void addChild(const std::shared_ptr<Node>& node);
    void removeChild(const std::shared_ptr<Node>& node);
    // Every child of the layer leaves with clean-up (their exit handling runs).
    void clear();
    // Draws the layer and everything on it into the current drawing target.
    void visit();
    std::pair<double, double> contentSize() const;
    std::pair<double, double> scale() const { return {1, 1}; }

    Api& api() const { return api_; }

private:
    void init();
    Api& api_;
    std::unique_ptr<SceneInput> input_;
};

}  // namespace kova
