/*
 * Keeps a tree of boxes, draws it, and runs the actions and handlers of its nodes. A node counts
 * as running while redraw_ is set: entering hands that pointer down the subtree, attaches program
 * states and lists nodes that have actions, and leaving undoes this from the children up. Changes
 * to what is shown reach markDirty, which raises the shared flag and stamps the node with the next
 * change count. Transforms are multiplied on demand, while displayed colours are stored and pushed
 * down to the children. Handlers can alter the tree, so the walks for leaving and clean-up use
 * copies of the child lists.
 */
#include "engine/scene/Node.h"

#include "base/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/gfx/Program.h"
#include "engine/gfx/Renderer.h"
#include "engine/scene/Action.h"
#include "engine/scene/ActionManager.h"

namespace engine {

Node::Node() = default;

Node::~Node() {
    // The manager's list refers to this node, so the node has to leave it before it is gone.
    if (actionList_) actionList_->remove(*this);
    // Children that are also held elsewhere outlive this node, and their plain parent link must
    // not dangle.
    for (auto& c : children_) c->parent_ = nullptr;
}

void Node::addChild(Ptr child) {
    if (child) addChild(child, child->localZ_);
}

void Node::addChild(Ptr child, int localZ) {
    if (!child) return;
    // A node under itself would make every walk of the tree endless.
    for (const Node* n = this; n; n = n->parent_)
        if (n == child.get()) {
            base::logf("node: a node cannot be added under itself or its own children\n");
            return;
        }
    // Leaves the old parent without clean-up, so running actions survive the move; the child
    // parameter keeps the node alive meanwhile.
    if (child->parent_) child->removeFromParent(false);
    child->parent_ = this;
    child->localZ_ = localZ;
    // A fresh number for each insertion breaks ties in sortChildren and lets removeChild notice a
    // child that was taken out and added again.
    child->arrival_ = nextArrival_++;
    children_.push_back(child);
    childrenSorted_ = false;
    // Done before entering, so that onEnter already sees the colours inherited from the new
    // parent.
    child->updateDisplayedColor();
    if (redraw_) child->enterRecursive(redraw_);
    markDirty();
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find_if(children_.begin(), children_.end(), [child](const Ptr& p) { return p.get() == child; });
    if (it == children_.end()) return;
    Ptr keep = *it;
    const unsigned arrival = keep->arrival_;
    markDirty();
    // A handler may remove the child itself or add it here or elsewhere again; then it is no longer
    // this call's to clean up or take out.
    auto moved = [&] { return keep->parent_ != this || keep->arrival_ != arrival; };
    if (keep->redraw_) keep->exitRecursive();
    if (moved()) return;
    if (cleanup) keep->cleanupRecursive();
    if (moved()) return;
    // Searched again, because handlers may have added or removed siblings and so invalidated the
    // first iterator.
    it = std::find(children_.begin(), children_.end(), keep);
    if (it != children_.end()) children_.erase(it);
    keep->parent_ = nullptr;
}

void Node::removeAllChildren(bool cleanup) {
    std::vector<Ptr> old;
    // With the list swapped out, handlers that add children here fill a new list instead of
    // changing the one being walked.
    old.swap(children_);
    markDirty();
    for (auto& c : old) {
        const unsigned arrival = c->arrival_;
        auto moved = [&] { return c->parent_ != this || c->arrival_ != arrival; };
        if (c->redraw_) c->exitRecursive();
        if (!moved() && cleanup) c->cleanupRecursive();
        if (!moved()) c->parent_ = nullptr;
    }
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

const std::vector<Node::Ptr>& Node::children() const {
    sortChildren();
    return children_;
}

void Node::sortChildren() const {
    if (childrenSorted_) return;
    // Arrival numbers differ among siblings, so the order is total and needs no stable sort: (z 0,
    // arrival 5), (z -1, arrival 9), (z 0, arrival 3) become arrivals 9, 3, 5.
    std::sort(children_.begin(), children_.end(), [](const Ptr& a, const Ptr& b) {
        return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->arrival_ < b->arrival_;
    });
    childrenSorted_ = true;
}

void Node::setLocalZOrder(int z) {
    if (z == localZ_) return;
    localZ_ = z;
    if (parent_) {
        // A node given a new z goes after the others of that z.
        arrival_ = parent_->nextArrival_++;
        parent_->childrenSorted_ = false;
    }
    markDirty();
}

Node* Node::childByName(const std::string& name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

void Node::setPosition(Vec2 p) {
    if (p == position_) return;
    position_ = p;
    markDirty();
}

void Node::setAnchorPoint(Vec2 a) {
    anchor_ = a;
    markDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    markDirty();
}

void Node::setContentSize(Size s) {
    if (s == size_) return;
    size_ = s;
    markDirty();
}

void Node::setScale(float sx, float sy) {
    if (sx == scaleX_ && sy == scaleY_) return;
    scaleX_ = sx;
    scaleY_ = sy;
    markDirty();
}

void Node::setRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    markDirty();
}

void Node::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    markDirty();
}

void Node::setColor(Color3B c) {
    color_ = c;
    updateDisplayedColor();
}

void Node::setOpacity(uint8_t o) {
    opacity_ = o;
    updateDisplayedColor();
}

void Node::setCascadeColorEnabled(bool on) {
    cascadeColor_ = on;
    for (auto& c : children_) c->updateDisplayedColor();
}

void Node::setCascadeOpacityEnabled(bool on) {
    cascadeOpacity_ = on;
    for (auto& c : children_) c->updateDisplayedColor();
}

// Multiplies the node's own colour and opacity by the parent's displayed ones, or by white and 255
// where the parent does not cascade, then recurses. The parent's displayed values must be current,
// which is why the walk goes from the top down.
void Node::updateDisplayedColor() {
    Color3B pc{255, 255, 255};
    uint8_t po = 255;
    if (parent_) {
        if (parent_->cascadeColor_) pc = parent_->displayedColor_;
        if (parent_->cascadeOpacity_) po = parent_->displayedOpacity_;
    }
    // Adding 127 rounds to the nearest value: 100 * 101 = 10100 gives 40, where plain division
    // would give 39. The product is computed as int, so it cannot overflow.
    auto mul = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); };
    const Color3B colour{mul(color_.r, pc.r), mul(color_.g, pc.g), mul(color_.b, pc.b)};
    const uint8_t opacity = mul(opacity_, po);
    const bool changed = colour != displayedColor_ || opacity != displayedOpacity_;
    displayedColor_ = colour;
    displayedOpacity_ = opacity;
    onDisplayedColorChanged();
    if (changed) markDirty();
    for (auto& c : children_) c->updateDisplayedColor();
}

Mat4 Node::nodeToParentTransform() const {
    Vec2 pivot = anchorPointInPoints();
    Vec2 pos = position_;
    // Moves the pivot so that the corner lands on the position: a 100 by 40 box with anchor (0.5,
    // 0.5) at (10, 10) pivots at (60, 30), and unscaled and unrotated its corner is at (10, 10).
    if (ignoreAnchor_) pos += pivot;
    return Mat4::affine(pos, rotation_, scaleX_, scaleY_, pivot);
}

Mat4 Node::nodeToWorldTransform() const {
    Mat4 t = nodeToParentTransform();
    // Ancestors multiply from the left, so a point passes through the nearest parent's transform
    // first.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

bool Node::isShown() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return nodeToWorldTransform().isInvertibleAffine();
}

// Takes the point into the node's own space, so a rotated or scaled box needs just a range check
// with its edges included. A transform without an inverse hits nothing. Visibility is not
// considered here; isShown covers that.
bool Node::hitTest(Vec2 world) const {
    Mat4 t = nodeToWorldTransform();
    if (!t.isInvertibleAffine()) return false;
    Vec2 local = t.inverseAffine().apply(world);
    return local.x >= 0 && local.y >= 0 && local.x <= size_.width && local.y <= size_.height;
}

Rect Node::boundingBox() const {
    Mat4 t = nodeToParentTransform();
    // All four corners are needed, since under rotation or a negative scale a different one can be
    // the extreme on each side.
    Vec2 c[4] = {t.apply({0, 0}), t.apply({size_.width, 0}), t.apply({0, size_.height}),
                 t.apply({size_.width, size_.height})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

// Starts the action at once and takes ownership. The returned pointer is valid only until the
// action ends or is stopped and gets erased.
Action* Node::runAction(std::unique_ptr<Action> action) {
    if (!action) return nullptr;
    Action* raw = action.get();
    action->start(*this);
    actions_.push_back(std::move(action));
    updateActionListing();
    return raw;
}

void Node::stopAllActions() {
    for (auto& a : actions_) {
        if (a->isCancelled()) continue;
        a->cancel();
        a->stop();
    }
    // While stepActions is looping, entries are only marked as cancelled: erasing here would shift
    // its indices and could destroy the action whose step is still running. The loop erases them
    // when it is done.
    if (steppingActions_) return;
    actions_.clear();
    updateActionListing();
}

void Node::stopAction(Action* action) {
    for (auto& a : actions_)
        if (a.get() == action && !a->isCancelled()) {
            a->cancel();
            a->stop();
        }
    if (steppingActions_) return;
    std::erase_if(actions_, [](const ActionPtr& a) { return a->isCancelled(); });
    updateActionListing();
}

void Node::stepActions(float dt) {
    if (actions_.empty() || steppingActions_) return;
    // A step may release the last outside reference to this node; the lock keeps it alive to the
    // end of the function.
    Ptr keepAlive = weak_from_this().lock();
    steppingActions_ = true;
    // Actions run by a step are appended and first stepped next frame.
    size_t count = actions_.size();
    for (size_t i = 0; i < count; ++i) {
        // Fetched by index each time, because a step that runs a new action may reallocate the
        // vector; the action object itself does not move.
        Action* a = actions_[i].get();
        if (a->isCancelled()) continue;
        a->step(dt);
        if (a->isDone() && !a->isCancelled()) {
            a->cancel();
            a->stop();
        }
    }
    steppingActions_ = false;
    std::erase_if(actions_, [](const ActionPtr& a) { return a->isCancelled(); });
    updateActionListing();
}

void Node::updateActionListing() {
    ActionManager* want = !actions_.empty() && redraw_ ? redraw_->actions : nullptr;
    if (want == actionList_) return;
    if (actionList_) actionList_->remove(*this);
    if (want) want->add(*this);
}

void Node::addEventHandler(std::string name, EventHandler handler) {
    handlers_.emplace_back(std::move(name), std::move(handler));
}

void Node::removeEventHandlers(const std::string& name, bool firstOnly) {
    for (auto it = handlers_.begin(); it != handlers_.end();) {
        if (it->first == name) {
            it = handlers_.erase(it);
            if (firstOnly) return;
        } else {
            ++it;
        }
    }
}

void Node::emit(NodeEvent e) {
    if (handlers_.empty()) return;
    Ptr keepAlive = weak_from_this().lock();
    // A copy, so that handlers may add or remove handlers.
    auto list = handlers_;
    for (auto& [name, fn] : list)
        if (fn) fn(*this, e);
}

void Node::setProgramState(std::shared_ptr<ProgramState> state) {
    // Only a running node has its program state attached. Outside a scene the new state is just
    // stored, and enterRecursive attaches it later.
    if (redraw_ && programState_) programState_->detach();
    programState_ = std::move(state);
    if (redraw_ && programState_) programState_->attach(redraw_);
    markDirty();
}

void Node::visit(Renderer& renderer, const Mat4& parentWorld) {
    if (!visible_) return;
    Mat4 world = parentWorld * nodeToParentTransform();
    visitChildren(renderer, world, true);
    draw(renderer, world);
    visitChildren(renderer, world, false);
}

void Node::visitChildren(Renderer& renderer, const Mat4& world, bool below) {
    sortChildren();
    // Indexing, since a draw may not change the list but a child may be replaced meanwhile.
    for (size_t i = 0; i < children_.size(); ++i) {
        Node* c = children_[i].get();
        if ((c->localZ_ < 0) == below) c->visit(renderer, world);
    }
}

void Node::draw(Renderer&, const Mat4&) {}

void Node::markDirty() {
    if (!redraw_) return;
    redraw_->set = true;
    // The counter is shared by the whole scene, so the stamps of different nodes can be compared
    // to see which changed last.
    changedAt_ = ++redraw_->changes;
}

uint64_t Node::lastChange() const {
    return programState_ ? std::max(changedAt_, programState_->lastChange()) : changedAt_;
}

uint64_t Node::lastChangeBelow() const {
    uint64_t latest = lastChange();
    for (const auto& c : children_) latest = std::max(latest, c->lastChangeBelow());
    return latest;
}

uint64_t Node::lastChangeAbove() const {
    uint64_t latest = 0;
    for (const Node* p = parent_; p; p = p->parent_) latest = std::max(latest, p->lastChange());
    return latest;
}

void Node::enterScene(RedrawFlag* redraw) {
    updateDisplayedColor();
    enterRecursive(redraw);
    markDirty();
}

void Node::leaveScene(bool cleanup) {
    // Has to come before exitRecursive, which clears the redraw_ pointer that markDirty needs.
    markDirty();
    if (redraw_) exitRecursive();
    if (cleanup) cleanupRecursive();
}

void Node::enterRecursive(RedrawFlag* redraw) {
    redraw_ = redraw;
    updateActionListing();
    if (programState_) programState_->attach(redraw);
    onEnter();
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->enterRecursive(redraw);
}

void Node::exitRecursive() {
    Ptr keepAlive = weak_from_this().lock();
    auto kids = children_;
    // The handler of one child may already have taken a sibling out of the scene; the check keeps
    // that one from leaving twice.
    for (auto& c : kids)
        if (c->redraw_) c->exitRecursive();
    onExit();
    if (programState_) programState_->detach();
    redraw_ = nullptr;
    // With redraw_ cleared this takes the node off the action list. Its actions are kept and are
    // listed again when it next enters a scene, unless clean-up stops them.
    updateActionListing();
    // Emitted last, so handlers find isRunning already false, whereas onExit still ran with
    // redraw_ set.
    emit(NodeEvent::Exit);
}

// Stops the actions before telling the handlers, and treats the node before its children, the
// reverse of exitRecursive.
void Node::cleanupRecursive() {
    Ptr keepAlive = weak_from_this().lock();
    stopAllActions();
    emit(NodeEvent::Cleanup);
    auto kids = children_;
    for (auto& c : kids) c->cleanupRecursive();
}

}  // namespace engine
