#pragma once
// A press button: a normal and a highlighted background (sprites or nine-slice pictures), a title node
// (a label) centred on it, and a callback when a press is released inside. Touches come in design
// coordinates from whoever routes input.
#include <functional>
#include <memory>

#include "engine/scene/Node.h"

namespace engine {

class Button : public Node {
public:
    static std::shared_ptr<Button> create(Node::Ptr normal, Node::Ptr highlighted);
    Button();

    void setTitle(Node::Ptr title);
    Node* title() const { return title_.get(); }
    void setTitleColors(Color3B normal, Color3B highlighted);
    // Space around the title when the size follows it.
    void setMargins(float horizontal, float vertical);
    // A fixed size instead of the title's size plus margins.
    void setPreferredSize(Size size);
    void setOnPress(std::function<void(Button&)> onPress) { onPress_ = std::move(onPress); }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isHighlighted() const { return highlighted_; }

    // True when the touch starts on the button, which then follows it.
    bool touchBegan(Vec2 world);
    void touchMoved(Vec2 world);
    void touchEnded(Vec2 world);
    void touchCancelled();

    void visit(Renderer& renderer, const Mat4& parentWorld) override;

private:
    void layout();
    void setHighlighted(bool on);

    Node::Ptr normal_, highlighted_bg_, title_;
    Color3B titleNormal_{255, 255, 255}, titleHighlighted_{255, 255, 255};
    float marginX_ = 24, marginY_ = 12;
    Size preferred_;
    Size laidOutTitle_{-1, -1};
    std::function<void(Button&)> onPress_;
    bool enabled_ = true, highlighted_ = false, tracking_ = false;
};

}  // namespace engine
