#pragma once
// The base of every display object: one engine node and, beside it, the logical fields that scripts
// read and saves keep. Positions are design pixels from the parent's anchor point, y downward; the
// engine object is placed in the parent's box with y upward. Setters store the field, then change the
// engine object; readers give engine values, except `position`, which gives the stored ones.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Node.h"
#include "vm/values/Value.h"

namespace engine {
class Action;
}

namespace kova {

class Api;
class Node;
class Scene;
class TweenAction;

using ExitFunction = std::function<void(Node&)>;
struct ExitEvent {
    std::string name;
    ExitFunction func;
    std::string kind;  // its HandlerDescriptor kind (HandlerKinds.h); empty: a save cannot keep it
};

// Touch callbacks get the touch location (engine coordinates, y up; absent for a synthetic tap).
using TouchCallback = std::function<void(std::optional<engine::Vec2> location, Node& node)>;

// The HandlerDescriptor kinds (HandlerKinds.h) of a node's touch callbacks, set by their installers;
// empty: a save cannot keep that callback.
struct TouchKinds {
    std::string up, down, miss;
};

// Press feedback: a keyframe animation name or a tween action.
using TouchAnim = std::variant<std::string, std::shared_ptr<TweenAction>>;

// A node's parent: another node, or the scene for top-level nodes.
struct ParentRef {
    std::weak_ptr<Node> node;
    std::weak_ptr<Scene> scene;
    bool isScene() const { return !scene.expired(); }
    bool empty() const { return node.expired() && scene.expired(); }
};

class Node : public engine::NodeOwner, public std::enable_shared_from_this<Node> {
public:
    using Ptr = std::shared_ptr<Node>;

    // A plain container node whose colour tints its children.
    static Ptr create(Api& api, std::string id);
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Api& api() const { return api_; }

    // Fields (defaults as `initialize` sets them).
    std::string id;
    std::string type = "Node";
    bool visible = true;
    vm::Value _x{0.0}, _y{0.0};  // as passed: a number or a numeric text
    double scaleX = 1, scaleY = 1;
    double rotate = 0;
    double anchorX = 0.5, anchorY = 0.5;
    double zOrder = 0;
    std::array<double, 3> color{255, 255, 255};
    double opacity = 255;
    std::string blendMode = "기본";
    double touchPriority = 0;
    bool includeScreenShot = true;
    bool isPreserve = false;
    bool isDestroyed = false;
    bool onAnim = false;
    std::optional<TouchAnim> onTouchAnim;
    int drawOrder = 0;
    std::vector<ExitEvent> exitEvent;
    engine::Node::Ptr node;  // the engine object; absent once the node let go of it
    ParentRef parent;
    std::optional<bool> isExited;
    std::optional<bool> detached;

    // Fields that other parts set on any node.
    std::optional<double> width, height;  // setContentSize
    std::optional<bool> touchRegisted;
    std::optional<double> touchIdx, sx, sy;
    std::optional<bool> perfectPriority;
    TouchCallback onTouchUp, onTouchDown, onTouchMiss;
    TouchKinds touchKinds;
    std::optional<std::string> connect;  // label that a tap jumps to
    std::optional<double> callstack;     // thread index a waiting node resumes
    std::optional<std::string> shaderID;
    std::optional<bool> isRunnVibe;      // set while a tremble runs on the node
    // A node leaving through an exit effect ("삭제"): the id it had before it was moved to a
    // generated one, and the token of the one-shot that removes it.
    std::optional<std::string> formerId, removalTimer;

    // Exit events.
    void registOnExit(std::string name, ExitFunction func, std::string kind = {});
    void unregistOnExit(const std::string& name, bool firstOnly = false);
    void initEventHandler();

    // Records (NodeRecord.cpp): the plain fields as JSON, and a record applied to this node.
    virtual nlohmann::json serialize() const;
    void OverrideDefault(const nlohmann::json& record);
    // A plain node under the record's id with the record applied; not attached or registered.
    static Ptr gen(Api& api, const nlohmann::json& record);

    void release();
    void retain();
    void runAction(std::unique_ptr<engine::Action> action);
    void changeId(const std::string& newId);
    // Stores the name; only a sprite changes its blend function (applyBlendMode).
    void setBlendMode(const std::string& name) {
        blendMode = name;
        applyBlendMode(name);
    }
    void setIncludeScreenShot(bool flag) { includeScreenShot = flag; }
    void setZ(double z);
    void setFlip(bool horizontal, bool vertical);
    void setVisible(bool flag);
    bool isVisible() const;
    void setPreserve(bool flag) { isPreserve = flag; }
    // Out of its parent; with letGo (the default) the node also lets go of its engine object.
    void removeSelf(bool letGo = true);
    std::vector<Ptr> children() const;
    void setContentSize(std::optional<double> w, std::optional<double> h);
    void addChild(const Ptr& child);
    void removeChild(const Ptr& child);
    void removeAllChildren();
    std::pair<double, double> position() const;
    void setAnchorPoint(double x, double y);
    std::pair<double, double> anchor() const;
    void setPositionX(const vm::Value& x) { setPosition(x, _y); }
    void setPositionY(const vm::Value& y) { setPosition(_x, y); }
    void setPosition(const vm::Value& x, const vm::Value& y);
    void setScaleX(double factor);
    void setScaleY(double factor);
    void setScale(double x, double y);
    std::pair<double, double> parentSize() const;
    std::pair<double, double> scale() const;
    virtual std::pair<double, double> contentSize() const;
    // Products of the engine scales of this node and its ancestors; the scene counts 1, 1.
    std::pair<double, double> parentsNodeScale() const;
    virtual void setColor(double r, double g, double b);
    std::array<double, 3> getColor() const;
    void setOpacity(double value);
    void setRotate(double degrees);
    double getRotate() const;
    int ActiveActions() const;
    void StopAction();
    // The engine's own vertical texture flip (sprites).
    virtual void setFlippedY(bool) {}

    // The Node whose engine object this is, through the back link; null for engine-only objects.
    static Node* fromEngine(const engine::Node* engineNode);

    // Use create (or a class's own); public for make_shared.
    Node(Api& api, std::string id);

protected:
    // The defaults of the field table and the creation counter.
    void initialize();
    // Sets the back link from the engine object to this node.
    void linkEngineObject();
    virtual void applyBlendMode(const std::string&) {}
    // Lets go of the engine object and its holds, leaving it where it is in the engine's tree (it
    // is on its way out, or another owner keeps it).
    void letGoOfEngineObject();

private:
    void onEngineExit();
    Api& api_;
    std::vector<engine::Node::Ptr> holds_;  // retain/release
    bool linked_ = false;
};

}  // namespace kova
