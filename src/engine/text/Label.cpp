/*
 * Draws a string as textured quads from the glyph atlas. Changes to font, size, box or alignment,
 * or to a different text, lay it out again at once; effect changes only drop the cached quads, and
 * colours are worked out at each draw. draw() rebuilds stale quads, uploads the atlas and submits
 * the quads in layer order, shadow first and text last. Building comes before uploading, because
 * looking a glyph up is what rasterises it.
 */
#include "engine/text/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Renderer.h"
#include "engine/text/TextSystem.h"

namespace engine {

namespace {

// Adding 127 rounds to nearest: alpha 128 at opacity 129 gives (16512 + 127) / 255 = 65, where
// plain division gives 64. The colour is premultiplied with this final alpha.
Color4B scaled(Color4B c, uint8_t opacity) {
    const auto alpha = static_cast<uint8_t>((c.a * opacity + 127) / 255);
    return premultiplied({c.r, c.g, c.b}, alpha);
}

std::uint8_t times(std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>((a * b + 127) / 255); }

}  // namespace

Label::Ptr Label::create(std::shared_ptr<TextSystem> text, std::string utf8, std::string font, float size, Size box) {
    return std::make_shared<Label>(std::move(text), std::move(utf8), std::move(font), size, box);
}

Label::Label(std::shared_ptr<TextSystem> text, std::string utf8, std::string font, float size, Size box)
    : system_(std::move(text)), text_(std::move(utf8)), fontName_(std::move(font)), size_(size), box_(box) {
    // relayout() dereferences font_, so the lookup has to come first.
    font_ = system_->fonts().font(fontName_);
    setAnchorPoint({0.5f, 0.5f});
    relayout();
}

void Label::setString(std::string utf8) {
    if (utf8 == text_) return;
    text_ = std::move(utf8);
    relayout();
}

void Label::setFont(std::string font) {
    fontName_ = std::move(font);
    font_ = system_->fonts().font(fontName_);
    relayout();
}

void Label::setFontSize(float size) {
    size_ = size;
    relayout();
}

void Label::setDimensions(Size box) {
    box_ = box;
    relayout();
}

void Label::setAlignment(TextAlign align) {
    options_.align = align;
    relayout();
}

void Label::setTextColor(Color4B color) {
    // Quads hold their layer but no colour, so they stay valid.
    textColor_ = color;
    markDirty();
}

void Label::enableOutline(Color4B color, float width) {
    outlineColor_ = color;
    outlineWidth_ = std::max(width, 0.0f);
    quadsValid_ = false;
    markDirty();
}

void Label::enableShadow(Color4B color, Vec2 offset, float blur) {
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    shadowBlur_ = std::max(blur, 0.0f);
    quadsValid_ = false;
    markDirty();
}

void Label::enableGlow(Color4B color) {
    glow_ = true;
    glowColor_ = color;
    quadsValid_ = false;
    markDirty();
}

void Label::disableEffects() {
    outlineWidth_ = 0;
    shadow_ = glow_ = false;
    quadsValid_ = false;
    markDirty();
}

void Label::relayout() {
    options_.size = size_;
    options_.maxWidth = std::max(box_.width, 0.0f);
    layout_ = layoutText(*font_, text_, options_);
    const float height = box_.height > 0 ? box_.height : layout_.height;
    // Baselines count up from the bottom of the text block, so a taller box lifts them: box 100
    // and text 40 give 60. Text taller than its box gives a negative offset and hangs out below.
    topOffset_ = height - layout_.height;
    setContentSize({layout_.width, height});
    quadsValid_ = false;
    markDirty();
}

void Label::addLayer(Layer layer, GlyphStyle style, Vec2 offset) {
    GlyphAtlas& atlas = system_->atlas();
    const float scale = 1.0f / static_cast<float>(atlas.pageSize());
    for (const PlacedGlyph& g : layout_.glyphs) {
        const AtlasGlyph* glyph = atlas.glyph(g.glyph, size_, style);
        if (!glyph || glyph->rect.empty()) continue;
        const PixelRect& r = glyph->rect;
        const float x = std::round(g.x) + glyph->left + offset.x;
        const float top = std::round(g.baseline + topOffset_) + glyph->top + offset.y;
        // y points up, so the rectangle starts r.h below its top edge. Dividing by the page size
        // makes uv: x 256 on a 1024 page becomes 0.25.
        quads_.push_back({layer, glyph->page, Rect{{x, top - r.h}, {float(r.w), float(r.h)}},
                          Rect{{r.x * scale, r.y * scale}, {r.w * scale, r.h * scale}}});
    }
}

void Label::buildQuads() {
    quads_.clear();
    const GlyphStyle outline{GlyphEffect::Outline, outlineWidth_};
    const GlyphStyle body = outlineWidth_ > 0 ? outline : GlyphStyle{};
    // A sharp shadow takes the body's shape, so outlined text casts a shadow as wide as its
    // outline.
    if (shadow_) addLayer(Layer::Shadow, shadowBlur_ > 0 ? GlyphStyle{GlyphEffect::Blur, shadowBlur_} : body, shadowOffset_);
    // The glow radius grows with the font size but stays at least 2: size 24 gives 4, size 8 gives
    // 2.
    if (glow_) addLayer(Layer::Glow, {GlyphEffect::Glow, std::max(2.0f, std::round(size_ * 0.15f))}, {});
    if (outlineWidth_ > 0) addLayer(Layer::Outline, outline, {});
    addLayer(Layer::Text, {}, {});
    quadsValid_ = true;
    atlasClears_ = system_->atlas().clearCount();
}

// The text layer alone is multiplied by the node colour; effects keep their own colour and follow
// just the opacity.
Color4B Label::layerColor(Layer layer) const {
    const uint8_t opacity = displayedOpacity();
    switch (layer) {
    case Layer::Shadow: return scaled(shadowColor_, opacity);
    case Layer::Glow: return scaled(glowColor_, opacity);
    case Layer::Outline: return scaled(outlineColor_, opacity);
    case Layer::Text: break;
    }
    const Color3B node = displayedColor();
    return scaled({times(textColor_.r, node.r), times(textColor_.g, node.g), times(textColor_.b, node.b), textColor_.a},
                  opacity);
}

void Label::draw(Renderer& renderer, const Mat4& world) {
    // A cleared atlas invalidates every glyph place, also the ones of this label.
    if (!quadsValid_ || atlasClears_ != system_->atlas().clearCount()) buildQuads();
    if (quads_.empty()) return;
    system_->upload(renderer);
    // Unturned, unscaled text lands on whole pixels, so that linear filtering does not blur it.
    Mat4 snapped = world;
    // addLayer() has already rounded the pens, so only the translation is left to round.
    if (world.m[0] == 1 && world.m[5] == 1 && world.m[1] == 0 && world.m[4] == 0) {
        snapped.m[12] = std::round(world.m[12]);
        snapped.m[13] = std::round(world.m[13]);
    }
    const DrawState base{nullptr, BlendFunc::normal(), programState().get()};
    Color4B colors[4];
    // Indexed by the enum's value, so the array needs an entry for each Layer.
    for (Layer layer : {Layer::Shadow, Layer::Glow, Layer::Outline, Layer::Text}) colors[int(layer)] = layerColor(layer);
    for (const GlyphQuad& q : quads_) {
        DrawState state = base;
        state.texture = system_->pageTexture(q.page);
        if (!state.texture) continue;
        renderer.submit(Renderer::makeQuad(snapped, q.local, q.uv, colors[int(q.layer)]), state);
    }
}

}  // namespace engine
