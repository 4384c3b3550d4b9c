/*
 * Draws a listed set of nodes into a texture and hides them on screen. A repeating timer calls
 * update, which finds the node again by its id and calls render only when changedSinceLastPass
 * says so. Both of these start from collectListed, which turns the ids into live nodes and a
 * sorted list of their engine objects. Each finished pass keeps that list and the scene's change
 * count, and the next comparison is made against them.
 */
#include "api/nodes/RenderTexture.h"

#include <algorithm>

#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/Scene.h"
#include "api/Timer.h"
#include "api/nodes/NodeRecord.h"
#include "api/nodes/NodeRecordLists.h"
#include "engine/Director.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/RenderTexture.h"
#include "native/JsonText.h"
#include "native/NativeSprites.h"

namespace kova {

namespace {

constexpr const char* kExitEvent = "KOVA_RENDERTEXTURE_EXIT";

// A side in texture pixels; a size from a record that no texture can have gives 0, which the engine
// refuses with a printed line.
int textureSide(double v) { return v >= 1 && v <= 16384 ? static_cast<int>(v) : 0; }

}  // namespace

std::shared_ptr<RenderTexture> RenderTexture::create(Api& api, std::string id, double width, double height,
                                                     std::vector<std::string> list) {
    auto t = std::make_shared<RenderTexture>(api, std::move(id));
    t->type = "RenderTexture";
    t->renderList = std::move(list);
    t->initialize();
    t->width = width;
    t->height = height;
    // The texture takes whole pixels while the node keeps the size as given: a width of 640.5
    // makes 640 pixels. NaN fails both tests in textureSide and gives 0.
    t->node = engine::RenderTexture::create(textureSide(width), textureSide(height));
    // The callback captures the Api and finds the node by the uid in the user data. The node owns
    // the timer, so capturing the node's shared pointer here would make a cycle that keeps both
    // alive.
    t->timer = Timer::create(api, std::nullopt, 0.0, [&api](Timer& timer, double) { update(api, timer); }, true,
                             std::nullopt, {{"uid", native::textToJson(t->id)}});
    t->timer->kind = handler_kind::kRenderTextureUpdate;
    t->timer->run();
    t->setPosition(width / 2, height / 2);
    t->initEventHandler();
    t->registOnExit(kExitEvent, [](Node& n) { static_cast<RenderTexture&>(n).onExit(); });
    return t;
}

std::shared_ptr<Node> RenderTexture::gen(Api& api, const nlohmann::json& r) {
    auto t = create(api, record::text(r, "id").value_or(""), record::number(r, "width").value_or(0),
                    record::number(r, "height").value_or(0),
                    record::texts(r, "renderList").value_or(std::vector<std::string>{}));
    t->OverrideDefault(r);
    return t;
}

engine::RenderTexture* RenderTexture::texture() const { return dynamic_cast<engine::RenderTexture*>(node.get()); }

void RenderTexture::onExit() {
    if (timer) timer->stop();
    for (const std::string& listedId : renderList)
        if (auto n = api().FindNode(listedId); n && !n->isDestroyed) n->setVisible(true);
}

void RenderTexture::update(Api& api, Timer& timer) {
    auto uid = record::text(timer.userdata, "uid");
    auto t = uid ? std::dynamic_pointer_cast<RenderTexture>(api.FindNode(*uid)) : nullptr;
    if (!t) {
        timer.stop();
        return;
    }
    if (t->changedSinceLastPass()) t->render(0, 0, 0, 0);
}

bool RenderTexture::isRenderNode(const Node& n) const {
    if (n.isDestroyed) return false;
    for (const std::string& listedId : renderList)
        if (api().FindNode(listedId).get() == &n) return true;
    return false;
}

// The node itself is left out, as it cannot be drawn into its own texture, and so is a node
// without an engine object. Sorting serves the binary search in drawListed and makes the
// comparison with drawnObjects_ independent of the order in renderList.
void RenderTexture::collectListed() {
    listed_.clear();
    listedObjects_.clear();
    for (const std::string& listedId : renderList)
        if (auto n = api().FindNode(listedId); n && n.get() != this && !n->isDestroyed && n->node) {
            listed_.push_back(n);
            listedObjects_.push_back(n->node.get());
        }
    std::sort(listedObjects_.begin(), listedObjects_.end());
}

bool RenderTexture::changedSinceLastPass() {
    collectListed();
    // The pointers in drawnObjects_ may belong to objects that are gone by now, so they are only
    // compared, never followed. With drawnAt_ at 40, a listed object whose last change is 41 asks
    // for a new pass.
    bool changed = drawnAt_ == 0 || listedObjects_ != drawnObjects_;
    for (size_t i = 0; !changed && i < listedObjects_.size(); ++i)
        changed = listedObjects_[i]->lastChangeBelow() > drawnAt_ || listedObjects_[i]->lastChangeAbove() > drawnAt_;
    // Lets go of the shared pointers, so that listed nodes are not kept alive between frames.
    listed_.clear();
    return changed;
}

void RenderTexture::render(double r, double g, double b, double a) {
    engine::RenderTexture* target = texture();
    // Without a target nothing is hidden and drawnAt_ stays as it was.
    if (!target || !target->target()) return;
    collectListed();
    // Hidden on screen since the last pass; a listed node inside another is drawn by the outer one.
    for (const auto& n : listed_) n->node->setVisible(true);

    engine::Director& director = api().director();
    engine::Renderer& renderer = director.renderer();
    target->begin(renderer,
                  {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a)});
    // The walk starts at the children of the scene's layer, under the layer's own transform.
    // Without a scene the texture is only cleared.
    if (const auto& scene = api().scene(); scene && scene->layer)
        drawListed(renderer, *scene->layer, scene->layer->nodeToParentTransform());
    target->end(renderer);
    native::forceRender(director);

    for (const auto& n : listed_) n->setVisible(false);
    listed_.clear();
    // The swap keeps the storage of both vectors for the next pass.
    drawnObjects_.swap(listedObjects_);
    listedObjects_.clear();
    // Read after the listed nodes were shown and hidden again, so that changes counted for this do
    // not look new to the next comparison.
    drawnAt_ = node->sceneChanges();
}

// Only the listed subtrees are drawn; the nodes above them give their transforms and clipping, and
// one that is hidden hides what it holds, as on screen.
void RenderTexture::drawListed(engine::Renderer& renderer, const engine::Node& parent,
                               const engine::Mat4& parentWorld) const {
    // Walks down the tree until it meets a listed object, which visit draws with all it holds; the
    // walk does not go below it, so a listed node inside it is not drawn twice.
    const auto& children = parent.children();
    for (size_t i = 0; i < children.size(); ++i) {
        engine::Node* child = children[i].get();
        // Skips this node's own object with everything below it, which keeps the texture from
        // being drawn into itself.
        if (child == node.get()) continue;
        if (std::binary_search(listedObjects_.begin(), listedObjects_.end(), child)) {
            child->visit(renderer, parentWorld);
            continue;
        }
        if (!child->isVisible()) continue;
        // Transforms build up on the way down: without scaling or rotation, a parent at x 100 and
        // a child at x 20 give 120.
        const engine::Mat4 world = parentWorld * child->nodeToParentTransform();
        const auto* clipping = dynamic_cast<const engine::ClippingNode*>(child);
        const auto clip = clipping ? clipping->clipRect() : std::nullopt;
        // Pushed and popped under the same condition, so the clip stack is balanced when the loop
        // moves on to the next child.
        if (clip) renderer.pushClipRect(world, *clip);
        drawListed(renderer, *child, world);
        if (clip) renderer.popClip();
    }
}

nlohmann::json RenderTexture::serialize() const {
    nlohmann::json j = Node::serialize();
    nlohmann::json list = nlohmann::json::array();
    // Encoded as record::texts reads it, so that gen gets the same ids in the same order.
    for (const std::string& listedId : renderList) list.push_back(native::textToJson(listedId));
    j["renderList"] = std::move(list);
    return j;
}

}  // namespace kova
