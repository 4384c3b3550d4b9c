/*
 * Draws a node and its children between pushing and popping a clip rectangle, or as a plain node
 * when none is set.
 */
#include "engine/scene/ClippingNode.h"

#include "engine/gfx/Renderer.h"

namespace engine {

void ClippingNode::setClipRect(Rect rect) {
    clip_ = rect;
    markDirty();
}

void ClippingNode::clearClipRect() {
    clip_.reset();
    markDirty();
}

void ClippingNode::visit(Renderer& renderer, const Mat4& parentWorld) {
    if (!isVisible()) return;
    if (!clip_) {
        Node::visit(renderer, parentWorld);
        return;
    }
    Mat4 world = parentWorld * nodeToParentTransform();
    renderer.pushClipRect(world, *clip_);
    visitChildren(renderer, world, true);
    draw(renderer, world);
    visitChildren(renderer, world, false);
    // Must match the push above, or nodes drawn later would be clipped too.
    renderer.popClip();
}

}  // namespace engine
