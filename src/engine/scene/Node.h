#pragma once
// Scene-graph node: a box with an anchor in its parent's box (origin bottom-left, y up), children in
// z order, colour and opacity that cascade to children, running actions and exit events.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Geometry.h"
#include "engine/gfx/Mat4.h"
#include "engine/gfx/RedrawFlag.h"

namespace engine {

class Action;
class ActionManager;
class ProgramState;
class Renderer;

enum class NodeEvent { Exit, Cleanup };

// The object of a higher layer that a node draws for (the display API's node); the engine never owns it.
class NodeOwner {
public:
    virtual ~NodeOwner() = default;
};

class Node : public std::enable_shared_from_this<Node> {
public:
    using Ptr = std::shared_ptr<Node>;
    using EventHandler = std::function<void(Node&, NodeEvent)>;

    static Ptr create() { return std::make_shared<Node>(); }
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Hierarchy. Children are kept by shared ownership; the parent link is plain.
    void addChild(Ptr child);
    void addChild(Ptr child, int localZ);
    void removeChild(Node* child, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* parent() const { return parent_; }
    // In draw order: local z, then insertion order among equals.
    const std::vector<Ptr>& children() const;
    void setLocalZOrder(int z);
    int localZOrder() const { return localZ_; }

    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& name() const { return name_; }
    Node* childByName(const std::string& name) const;

    // Geometry, in the parent's box.
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition({x, y}); }
    Vec2 position() const { return position_; }
    void setAnchorPoint(Vec2 a);
    Vec2 anchorPoint() const { return anchor_; }
    // The anchor in points of the content box.
    Vec2 anchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    // When set, the box's bottom-left corner sits at the position whatever the anchor (colour layers).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(Size s);
    Size contentSize() const { return size_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Degrees, clockwise.
    void setRotation(float degrees);
    float rotation() const { return rotation_; }
    void setVisible(bool v);
    bool isVisible() const { return visible_; }
    // Visible with every ancestor, and not flattened by a zero scale: what can be seen and touched.
    bool isShown() const;

    // Colour and opacity; with cascading on (the default) they multiply into the children's.
    virtual void setColor(Color3B c);
    Color3B color() const { return color_; }
    virtual void setOpacity(uint8_t o);
    uint8_t opacity() const { return opacity_; }
    Color3B displayedColor() const { return displayedColor_; }
    uint8_t displayedOpacity() const { return displayedOpacity_; }
    void setCascadeColorEnabled(bool on);
    void setCascadeOpacityEnabled(bool on);

    // Transforms and hit tests. World space is design coordinates of the running scene's root.
    Mat4 nodeToParentTransform() const;
    Mat4 nodeToWorldTransform() const;
    Mat4 worldToNodeTransform() const { return nodeToWorldTransform().inverseAffine(); }
    Vec2 convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
    // Whether a design point falls inside the content box.
    bool hitTest(Vec2 world) const;
    // The content box in the parent's coordinates (the bounds of the transformed box).
    Rect boundingBox() const;

    // Actions, stepped by the running scene's action manager while the node is in that scene.
    Action* runAction(std::unique_ptr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    int numberOfRunningActions() const { return static_cast<int>(actions_.size()); }
    // Advances every running action by dt and drops those that ended.
    void stepActions(float dt);

    // Events to an owner, run in the order they were added: Exit when the node leaves the running
    // scene, Cleanup when it is removed with clean-up. Handlers are kept by name.
    void addEventHandler(std::string name, EventHandler handler);
    void removeEventHandlers(const std::string& name, bool firstOnly = false);
    bool isRunning() const { return redraw_ != nullptr; }

    // A link back to the owner of this node, or null; set and cleared by the owner.
    void setOwner(NodeOwner* owner) { owner_ = owner; }
    NodeOwner* owner() const { return owner_; }

    // Shader program and its uniforms for this node's drawing; none means the plain program.
    void setProgramState(std::shared_ptr<ProgramState> state);
    const std::shared_ptr<ProgramState>& programState() const { return programState_; }

    // Drawing: visit draws the subtree (children below zero, the node, the rest) under parentWorld.
    virtual void visit(Renderer& renderer, const Mat4& parentWorld);
    // Draws the node's own content; world maps the content box to design coordinates.
    virtual void draw(Renderer& renderer, const Mat4& world);

    // Asks for a redraw; every setter calls it. Nodes that change what they draw call it too.
    void markDirty();
    // The scene's change count at the latest change of the node or of its program state; 0 when it
    // changed only outside a running scene. A node that draws a node of its own counts that one's too.
    virtual uint64_t lastChange() const;
    // The latest of those over the node and everything below it, and over its ancestors.
    uint64_t lastChangeBelow() const;
    uint64_t lastChangeAbove() const;
    // The running scene's change count now; 0 outside a running scene.
    uint64_t sceneChanges() const { return redraw_ ? redraw_->changes : 0; }

    // Called by the frame loop for the root of the running scene.
    void enterScene(RedrawFlag* redraw);
    void leaveScene(bool cleanup);

protected:
    virtual void onEnter() {}
    virtual void onExit() {}
    virtual void onDisplayedColorChanged() {}
    void visitChildren(Renderer& renderer, const Mat4& world, bool below);
    RedrawFlag* redrawFlag() const { return redraw_; }
    void sortChildren() const;

private:
    friend class ActionManager;
    void updateDisplayedColor();
    // Joins or leaves the scene's action list: listed while in the running scene with actions.
    void updateActionListing();
    void enterRecursive(RedrawFlag* redraw);
    void exitRecursive();
    void cleanupRecursive();
    void emit(NodeEvent e);

    Node* parent_ = nullptr;
    mutable std::vector<Ptr> children_;
    mutable bool childrenSorted_ = true;
    unsigned nextArrival_ = 0;
    unsigned arrival_ = 0;
    int localZ_ = 0;
    int tag_ = -1;
    std::string name_;

    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    bool ignoreAnchor_ = false;

    Color3B color_, displayedColor_;
    uint8_t opacity_ = 255, displayedOpacity_ = 255;
    bool cascadeColor_ = true, cascadeOpacity_ = true;

    std::vector<std::unique_ptr<Action>> actions_;
    bool steppingActions_ = false;
    ActionManager* actionList_ = nullptr;  // the manager listing this node, and its place there
    size_t actionSlot_ = 0;
    std::vector<std::pair<std::string, EventHandler>> handlers_;
    std::shared_ptr<ProgramState> programState_;
    RedrawFlag* redraw_ = nullptr;
    uint64_t changedAt_ = 0;
    NodeOwner* owner_ = nullptr;
};

}  // namespace engine
