/*
 * Keeps a display object's logical fields and its engine node in step: property setters such as
 * setZ store the value first, then pass a converted one to the engine node if there is one. create
 * links the new object to its engine node as owner and installs an exit handler, which runs the
 * exit functions once and then hands the node to the api to be detached and released. Children are
 * found through the engine tree and that owner link, parents through the weak parent reference,
 * whose size, anchor and scale feed positions and parentSize.
 */
#include "api/nodes/Node.h"

#include "api/Api.h"
#include "api/Scene.h"
#include "api/nodes/EngineNumbers.h"
#include "base/Log.h"
#include "engine/Director.h"
#include "engine/scene/Action.h"

namespace kova {
namespace {

constexpr const char* kExitHandler = "kova.node";

double numberOr0(const vm::Value& v) { return v.toNumber().value_or(0.0); }

}  // namespace

Node::Ptr Node::create(Api& api, std::string id) {
    auto n = std::make_shared<Node>(api, std::move(id));
    n->initialize();
    n->node = engine::Node::create();
    n->linkEngineObject();
    n->initEventHandler();
    return n;
}

Node::Node(Api& api, std::string nodeId) : id(std::move(nodeId)), api_(api) {}

// The exit handler captures a raw this and the engine node can outlive this object through other
// holds, so both the handler and the back link must go first. The link is cleared only while it
// still points here, so a newer owner keeps its own.
Node::~Node() {
    if (node) {
        node->removeEventHandlers(kExitHandler);
        if (linked_ && node->owner() == this) node->setOwner(nullptr);
    }
}

void Node::initialize() { drawOrder = api_.takeDrawOrder(); }

void Node::linkEngineObject() {
    if (!node) return;
    node->setOwner(this);
    linked_ = true;
}

// A missing owner, or an owner that is some other kind of NodeOwner, gives null through the cast.
Node* Node::fromEngine(const engine::Node* engineNode) {
    return engineNode ? dynamic_cast<Node*>(engineNode->owner()) : nullptr;
}

void Node::registOnExit(std::string name, ExitFunction func, std::string kind) {
    exitEvent.push_back({std::move(name), std::move(func), std::move(kind)});
}

void Node::unregistOnExit(const std::string& name, bool firstOnly) {
    for (auto it = exitEvent.begin(); it != exitEvent.end();) {
        if (it->name != name) {
            ++it;
            continue;
        }
        it = exitEvent.erase(it);
        if (firstOnly) return;
    }
}

// Clears the exit functions too, so register them after this call. Taking the old handler off
// first keeps a repeated call from installing two.
void Node::initEventHandler() {
    exitEvent.clear();
    if (!node) return;
    node->removeEventHandlers(kExitHandler);
    node->addEventHandler(kExitHandler, [this](engine::Node&, engine::NodeEvent) { onEngineExit(); });
}

void Node::onEngineExit() {
    // Tests whether the optional is set, not its value, so a second exit does nothing.
    if (isExited) return;
    // Holds this object until the end of the call, since the exit functions or the api may drop
    // the last other reference to it.
    Ptr keep = shared_from_this();
    isDestroyed = true;
    // A copy: an exit function may change the list.
    const std::vector<ExitEvent> events = exitEvent;
    for (const ExitEvent& e : events)
        if (e.func) e.func(*this);
    api_.DetachDisplay(keep, true, true);
    isExited = true;
    api_.releaseFromTree(*this);
}

// Without a matching retain this does nothing; the hold in the node field is never touched here.
void Node::release() {
    if (!holds_.empty()) holds_.pop_back();
}

void Node::retain() {
    if (node) holds_.push_back(node);
}

void Node::runAction(std::unique_ptr<engine::Action> action) {
    if (!node || !action) return;
    node->runAction(std::move(action));
    onAnim = true;
}

void Node::changeId(const std::string& newId) {
    // The old id returns to the generator only if the registry entry was really erased for this
    // node. The id field changes last because both calls here need the old value.
    if (api_._regist_.Display.erase(id, this)) api_.idGenerator().released(id);
    api_._regist_.Display.set(newId, shared_from_this());
    api_.idGenerator().registered(newId);
    id = newId;
}

void Node::setZ(double z) {
    zOrder = z;
    if (node) node->setLocalZOrder(engineInt(z));
}

// Negates the current engine scale, so the same call twice restores it. The stored scaleX and
// scaleY stay as they were, and a later setScale therefore overrides the flip.
void Node::setFlip(bool horizontal, bool vertical) {
    if (!node) return;
    node->setScale(horizontal ? -node->scaleX() : node->scaleX(), vertical ? -node->scaleY() : node->scaleY());
}

void Node::setVisible(bool flag) {
    visible = flag;
    if (node) node->setVisible(flag);
}

bool Node::isVisible() const { return node && node->isVisible(); }

void Node::removeSelf(bool letGo) {
    // The exit handler is still attached at this point, so leaving the parent can run the exit
    // functions. They may let go of the engine node, which is why node is tested again below.
    if (node && node->parent()) node->removeFromParent(true);
    else if (!node) base::logLine("node " + id + ": the removal from the parent failed");
    parent = {};
    if (letGo && node) {
        node->removeEventHandlers(kExitHandler);
        if (linked_ && node->owner() == this) node->setOwner(nullptr);
        node.reset();
        holds_.clear();
        api_.releaseFromTree(*this);
    }
}

void Node::letGoOfEngineObject() {
    if (!node) return;
    node->removeEventHandlers(kExitHandler);
    if (linked_ && node->owner() == this) node->setOwner(nullptr);
    node.reset();
    holds_.clear();
}

std::vector<Node::Ptr> Node::children() const {
    std::vector<Ptr> out;
    if (!node) return out;
    for (const auto& child : node->children())
        if (Node* n = fromEngine(child.get())) out.push_back(n->shared_from_this());
    return out;
}

void Node::setContentSize(std::optional<double> w, std::optional<double> h) {
    // One dimension alone is ignored; both must be given.
    if (!w || !h) return;
    width = w;
    height = h;
    if (node) node->setContentSize({static_cast<float>(*w), static_cast<float>(*h)});
}

void Node::addChild(const Ptr& child) {
    if (!child || !node || !child->node) return;
    // The parent must be set before setPosition below, which reads the parent's size and anchor.
    // Position and scale are applied again because the engine values set earlier were computed
    // without this parent.
    child->parent = ParentRef{weak_from_this(), {}};
    node->addChild(child->node);
    api_.holdInTree(child);
    child->setPosition(child->_x, child->_y);
    child->setScale(child->scaleX, child->scaleY);
}

void Node::removeChild(const Ptr& child) {
    if (!child || !node || !child->node) return;
    node->removeChild(child->node.get(), true);
    // The engine child is already out of the tree; this clears its parent reference and lets go of
    // its engine node.
    child->removeSelf(true);
}

void Node::removeAllChildren() {
    if (node) node->removeAllChildren(true);
}

std::pair<double, double> Node::position() const { return {numberOr0(_x), numberOr0(_y)}; }

void Node::setAnchorPoint(double x, double y) {
    anchorX = x;
    anchorY = y;
    if (node) node->setAnchorPoint({static_cast<float>(x), static_cast<float>(y)});
}

std::pair<double, double> Node::anchor() const {
    if (!node) return {anchorX, anchorY};
    return {node->anchorPoint().x, node->anchorPoint().y};
}

void Node::setPosition(const vm::Value& x, const vm::Value& y) {
    _x = x;
    _y = y;
    if (!node) return;
    const double c = api_.contentScaleFactor();
    const double xs = numberOr0(x) / c, ys = numberOr0(y) / c;
    // Without a parent node the origin is the top left corner of the window: anchor 0, 1 in a y-up
    // box.
    double pw = api_.WIN_WIDTH, ph = api_.WIN_HEIGHT, ax = 0, ay = 1;
    if (auto p = parent.node.lock()) {
        std::tie(pw, ph) = p->contentSize();
        std::tie(ax, ay) = p->anchor();
    }
    // Measures from the parent's anchor and turns y over. With a scale factor of 1, a 200 by 100
    // parent anchored at 0.5, 0.5 and a position of 10, 20, the result is x = 10 + 100 = 110 and y
    // = 100 - 20 - 50 = 30, which is 20 below the anchor height of 50.
    node->setPosition(static_cast<float>(xs + pw * ax), static_cast<float>(ph - ys - ph * (1 - ay)));
}

void Node::setScaleX(double factor) {
    scaleX = factor;
    if (node) node->setScaleX(static_cast<float>(factor));
}

void Node::setScaleY(double factor) {
    scaleY = factor;
    if (node) node->setScaleY(static_cast<float>(factor));
}

void Node::setScale(double x, double y) {
    scaleX = x;
    scaleY = y;
    // The fields keep the undivided factors: at a content scale factor of 2, a scale of 1 is
    // stored as 1 and reaches the engine as 0.5.
    const double c = api_.contentScaleFactor();
    if (node) node->setScale(static_cast<float>(x / c), static_cast<float>(y / c));
}

std::pair<double, double> Node::parentSize() const {
    auto p = parent.node.lock();
    if (!p) return {api_.WIN_WIDTH, api_.WIN_HEIGHT};
    auto [w, h] = p->contentSize();
    auto [sx, sy] = p->parentsNodeScale();
    // The size as scaled by the parent and its ancestors: a width of 100 under engine scales 0.5
    // and 0.5 gives 25.
    return {w * sx, h * sy};
}

std::pair<double, double> Node::scale() const {
    if (!node) return {scaleX, scaleY};
    return {node->scaleX(), node->scaleY()};
}

std::pair<double, double> Node::contentSize() const {
    if (!node) return {0, 0};
    return {node->contentSize().width, node->contentSize().height};
}

std::pair<double, double> Node::parentsNodeScale() const {
    double x = 1, y = 1;
    for (const Node* n = this; n;) {
        auto [sx, sy] = n->scale();
        x *= sx;
        y *= sy;
        auto p = n->parent.node.lock();
        n = p.get();
    }
    return {x, y};
}

void Node::setColor(double r, double g, double b) {
    color = {r, g, b};
    if (node) node->setColor({engineByte(r), engineByte(g), engineByte(b)});
}

std::array<double, 3> Node::getColor() const {
    if (!node) return color;
    auto c = node->color();
    return {double(c.r), double(c.g), double(c.b)};
}

void Node::setOpacity(double value) {
    opacity = value;
    if (!node) {
        base::logLine("node " + id + ": no engine object to set the opacity of");
        return;
    }
    node->setOpacity(engineByte(value));
}

void Node::setRotate(double degrees) {
    rotate = degrees;
    if (node) node->setRotation(static_cast<float>(degrees));
}

double Node::getRotate() const { return node ? node->rotation() : rotate; }

int Node::ActiveActions() const { return node ? node->numberOfRunningActions() : 0; }

void Node::StopAction() {
    onAnim = false;
    if (node) node->stopAllActions();
}

}  // namespace kova
