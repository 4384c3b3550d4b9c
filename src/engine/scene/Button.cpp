/*
 * Keeps two backgrounds and a title centred on one common size, and turns a touch into a highlight
 * and a press. Changes of title, margins or preferred size go through layout, and visit repeats it
 * when the title has changed size by itself. A touch counts from touchBegan until it ends or is
 * cancelled; moves and releases outside that span are ignored.
 */
#include "engine/scene/Button.h"

#include <algorithm>

#include "engine/scene/NineSliceSprite.h"

namespace engine {
namespace {

// A nine-slice picture's content size is whatever fit last gave it. Measuring that would keep the
// button from shrinking when its title gets shorter.
Size naturalSize(Node& bg) {
    if (auto* nine = dynamic_cast<NineSliceSprite*>(&bg)) return nine->originalSize();
    return bg.contentSize();
}

// Nine-slice pictures take the size; others are scaled to it.
void fit(Node& bg, Size size) {
    if (auto* nine = dynamic_cast<NineSliceSprite*>(&bg)) {
        nine->setContentSize(size);
        return;
    }
    Size s = bg.contentSize();
    // A side of zero keeps scale 1 rather than dividing by it.
    bg.setScale(s.width > 0 ? size.width / s.width : 1, s.height > 0 ? size.height / s.height : 1);
}

}  // namespace

Button::Button() { setAnchorPoint({0.5f, 0.5f}); }

std::shared_ptr<Button> Button::create(Node::Ptr normal, Node::Ptr highlighted) {
    auto b = std::make_shared<Button>();
    b->normal_ = std::move(normal);
    b->highlighted_bg_ = std::move(highlighted);
    for (auto& bg : {b->normal_, b->highlighted_bg_}) {
        if (!bg) continue;
        bg->setAnchorPoint({0.5f, 0.5f});
        b->addChild(bg, -1);
    }
    if (b->highlighted_bg_) b->highlighted_bg_->setVisible(false);
    b->layout();
    return b;
}

void Button::setTitle(Node::Ptr title) {
    if (title_) title_->removeFromParent();
    title_ = std::move(title);
    if (title_) {
        title_->setAnchorPoint({0.5f, 0.5f});
        // A title set during a press takes the highlighted colour at once.
        title_->setColor(highlighted_ ? titleHighlighted_ : titleNormal_);
        addChild(title_, 1);
    }
    layout();
}

void Button::setTitleColors(Color3B normal, Color3B highlighted) {
    titleNormal_ = normal;
    titleHighlighted_ = highlighted;
    if (title_) title_->setColor(highlighted_ ? titleHighlighted_ : titleNormal_);
}

void Button::setMargins(float horizontal, float vertical) {
    marginX_ = horizontal;
    marginY_ = vertical;
    layout();
}

void Button::setPreferredSize(Size size) {
    preferred_ = size;
    layout();
}

void Button::layout() {
    Size t = title_ ? title_->contentSize() : Size{};
    laidOutTitle_ = t;
    Size size = preferred_;
    // Both sides must be positive: a preferred size of 200 by 0 is ignored as a whole.
    if (size.width <= 0 || size.height <= 0) {
        Size bg = normal_ ? naturalSize(*normal_) : Size{};
        // A title of 100 by 20 with margins 24 and 12 needs 148 by 44; a background of 160 by 40
        // widens that to 160 by 44.
        size = {std::max(t.width + 2 * marginX_, bg.width), std::max(t.height + 2 * marginY_, bg.height)};
    }
    setContentSize(size);
    Vec2 centre{size.width / 2, size.height / 2};
    for (auto* bg : {normal_.get(), highlighted_bg_.get()}) {
        if (!bg) continue;
        fit(*bg, size);
        bg->setPosition(centre);
    }
    if (title_) title_->setPosition(centre);
}

void Button::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Ends a press in progress, so its release does not call the handler.
    if (!enabled) touchCancelled();
}

void Button::setHighlighted(bool on) {
    if (on == highlighted_) return;
    highlighted_ = on;
    if (highlighted_bg_) {
        highlighted_bg_->setVisible(on);
        // Without a highlighted background the normal one stays visible during a press.
        if (normal_) normal_->setVisible(!on);
    }
    if (title_) title_->setColor(on ? titleHighlighted_ : titleNormal_);
}

bool Button::touchBegan(Vec2 world) {
    if (!enabled_ || !isShown() || !hitTest(world)) return false;
    tracking_ = true;
    setHighlighted(true);
    return true;
}

void Button::touchMoved(Vec2 world) {
    // Sliding off drops the highlight but not the tracking, so sliding back restores it.
    if (tracking_) setHighlighted(hitTest(world));
}

void Button::touchEnded(Vec2 world) {
    if (!tracking_) return;
    tracking_ = false;
    setHighlighted(false);
    if (!hitTest(world) || !onPress_) return;
    // The handler may remove the button and drop its last owner, this handler with it.
    auto keep = weak_from_this().lock();
    // Copied because the handler may also replace onPress_, destroying the function while it runs.
    auto onPress = onPress_;
    onPress(*this);
}

void Button::touchCancelled() {
    tracking_ = false;
    setHighlighted(false);
}

void Button::visit(Renderer& renderer, const Mat4& parentWorld) {
    // A title whose text changed gives the button a new size.
    if (title_ && !(title_->contentSize() == laidOutTitle_)) layout();
    Node::visit(renderer, parentWorld);
}

}  // namespace engine
