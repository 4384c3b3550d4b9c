/*
 * Turns a touch position into a value and a value into the places of the three pictures. Touches
 * enter through touchBegan, touchMoved and touchEnded and meet in valueFromPoint, which reverses
 * the mapping that layout draws. A changed value is clamped and laid out by setValue before the
 * callback hears of it. Moves and ends count only while tracking_ is set, which an accepted
 * touchBegan does.
 */
#include "engine/scene/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Texture.h"
#include "engine/gfx/TextureCache.h"
#include "engine/platform/InputDispatcher.h"

namespace engine {

Slider::Slider() : track_(Sprite::create()), progress_(Sprite::create()), thumb_(Sprite::create()) {
    setAnchorPoint({0.5f, 0.5f});
}

// The registered handlers capture a bare this, so they must be gone before the object is. The
// dispatcher therefore has to live at least as long as the registration.
Slider::~Slider() { listen(false); }

void Slider::attachInput(InputDispatcher* input) {
    // Must come before input_ changes: the listener id belongs to the old dispatcher.
    listen(false);
    input_ = input;
    if (isRunning()) listen(true);
}

void Slider::onEnter() { listen(true); }

void Slider::onExit() {
    listen(false);
    // A drag cut off by leaving the scene gets no end event here, so it is dropped now.
    tracking_ = false;
}

void Slider::listen(bool on) {
    if (!input_) return;
    if (!on) {
        if (listener_) input_->removeListener(listener_);
        listener_ = 0;
        return;
    }
    // A second registration would overwrite the first id, which could then never be removed.
    if (listener_) return;
    TouchListener l;
    l.began = [this](const Touch& t) { return touchBegan({t.x, t.y}); };
    l.moved = [this](const Touch& t) { touchMoved({t.x, t.y}); };
    l.ended = [this](const Touch& t) { touchEnded({t.x, t.y}); };
    l.cancelled = [this](const Touch&) { tracking_ = false; };
    listener_ = input_->addTouchListener(std::move(l));
}

std::shared_ptr<Slider> Slider::create(std::shared_ptr<Texture> track, std::shared_ptr<Texture> progress,
                                       std::shared_ptr<Texture> thumb) {
    auto s = std::make_shared<Slider>();
    s->track_->setTexture(std::move(track));
    s->progress_->setTexture(std::move(progress));
    s->thumb_->setTexture(std::move(thumb));
    // Anchored at its left edge, so narrowing the picture in layout leaves that edge in place.
    s->progress_->setAnchorPoint({0, 0.5f});
    s->addChild(s->track_, 0);
    s->addChild(s->progress_, 1);
    s->addChild(s->thumb_, 2);
    s->layout();
    return s;
}

std::shared_ptr<Slider> Slider::createFromFiles(TextureCache& cache, const std::string& track,
                                                const std::string& progress, const std::string& thumb) {
    return create(cache.get(track), cache.get(progress), cache.get(thumb));
}

void Slider::setRange(float minimum, float maximum) {
    min_ = minimum;
    // Keeps max_ from falling below min_, which std::clamp in setValue requires: setRange(10, 5)
    // gives 10..10.
    max_ = std::max(minimum, maximum);
    setValue(value_);
}

void Slider::setValue(float value) {
    value_ = std::clamp(value, min_, max_);
    layout();
}

void Slider::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) tracking_ = false;
}

void Slider::layout() {
    Size track = track_->contentSize();
    setContentSize(track);
    // A range of no width counts as 0 instead of dividing by zero. With 0..100, value 25, a track
    // 200 wide and a progress picture 180 wide, the fraction is 0.25: the progress shows 45 pixels
    // from x = 10 and the thumb sits at x = 50.
    float fraction = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
    track_->setPosition(track.width / 2, track.height / 2);
    if (auto& tex = progress_->texture()) {
        float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
        progress_->setTextureRect({{0, 0}, {w * fraction, h}});
        progress_->setPosition((track.width - w) / 2, track.height / 2);
    }
    thumb_->setPosition(track.width * fraction, track.height / 2);
}

void Slider::valueFromPoint(Vec2 world) {
    Vec2 local = convertToNodeSpace(world);
    float w = contentSize().width;
    float fraction = w > 0 ? std::clamp(local.x / w, 0.0f, 1.0f) : 0;
    float v = min_ + fraction * (max_ - min_);
    if (v == value_) return;
    setValue(v);
    if (!onChange_) return;
    // Runs a copy, because the handler may call setOnChange and replace the function while it is
    // running.
    auto onChange = onChange_;
    onChange(*this, value_);
}

bool Slider::touchBegan(Vec2 world) {
    if (!enabled_ || !isShown() || empty()) return false;
    // The change handler may remove the slider and drop its last owner.
    auto keep = weak_from_this().lock();
    // The thumb sticks out of the track, so it counts as well.
    Vec2 local = convertToNodeSpace(world);
    Size t = thumb_->contentSize(), s = contentSize();
    float halfH = std::max(s.height, t.height) / 2;
    if (local.x < -t.width / 2 || local.x > s.width + t.width / 2 || std::abs(local.y - s.height / 2) > halfH)
        return false;
    // Set before the handler can run, so that a handler that disables the slider ends the drag for
    // good.
    tracking_ = true;
    valueFromPoint(world);
    return true;
}

void Slider::touchMoved(Vec2 world) {
    if (tracking_) valueFromPoint(world);
}

void Slider::touchEnded(Vec2 world) {
    if (!tracking_) return;
    // tracking_ is written after the handler has run, so the slider must outlive that call.
    auto keep = weak_from_this().lock();
    valueFromPoint(world);
    tracking_ = false;
}

}  // namespace engine
