#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/text/GlyphAtlas.h"
#include "engine/scene/Node.h"
#include "engine/text/TextLayout.h"

namespace engine {

class TextSystem;

// A line or box of TrueType text drawn from the glyph atlas. The content size is the laid-out
// text: the box width when one is set, else the widest line; the box height when set, else the
// lines' height. The text colour is the label's own and multiplies with the node colour.
class Label : public Node {
public:
    using Ptr = std::shared_ptr<Label>;

    // font: a font file path or a system font name; a box width of 0 leaves lines unbounded.
    static Ptr create(std::shared_ptr<TextSystem> text, std::string utf8, std::string font, float size,
                      Size box = {});
    Label(std::shared_ptr<TextSystem> text, std::string utf8, std::string font, float size, Size box);

    virtual void setString(std::string utf8);
    virtual std::string string() const { return text_; }
    void setFont(std::string font);
    const std::string& fontName() const { return fontName_; }
    Font* font() const { return font_; }
    void setFontSize(float size);
    float fontSize() const { return size_; }
    void setDimensions(Size box);
    Size dimensions() const { return box_; }
    void setAlignment(TextAlign align);

    void setTextColor(Color4B color);
    Color4B textColor() const { return textColor_; }
    // A width of 0 or less removes the outline.
    void enableOutline(Color4B color, float width);
    // The offset is in node directions (y up); blur in pixels, 0 for a sharp shadow.
    void enableShadow(Color4B color, Vec2 offset, float blur = 0);
    void enableGlow(Color4B color);
    void disableEffects();

    // Letter positions in the content box, for callers that place or reveal letters one by one.
    const TextLayout& layout() const { return layout_; }

    void draw(Renderer& renderer, const Mat4& world) override;

private:
    enum class Layer { Shadow, Glow, Outline, Text };
    struct GlyphQuad {
        Layer layer;
        int page;
        Rect local;
        Rect uv;
    };

    void relayout();
    void buildQuads();
    void addLayer(Layer layer, GlyphStyle style, Vec2 offset);
    Color4B layerColor(Layer layer) const;

    std::shared_ptr<TextSystem> system_;
    std::string text_;
    std::string fontName_;
    Font* font_ = nullptr;
    float size_;
    Size box_;
    TextLayoutOptions options_;
    TextLayout layout_;
    float topOffset_ = 0;  // the text hangs from the top of a taller box

    Color4B textColor_;
    float outlineWidth_ = 0;
    Color4B outlineColor_;
    bool shadow_ = false;
    Color4B shadowColor_;
    Vec2 shadowOffset_;
    float shadowBlur_ = 0;
    bool glow_ = false;
    Color4B glowColor_;

    std::vector<GlyphQuad> quads_;
    bool quadsValid_ = false;
    std::uint64_t atlasClears_ = 0;
};

}  // namespace engine
