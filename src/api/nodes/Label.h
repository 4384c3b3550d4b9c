#pragma once
// A line or box of text in a font file, with outline, shadow and glow. Its engine label may come from
// the label pool: one that left the scene with the same text, font and size. Labels are coloured
// through their text colour; the node colour stays white.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "api/nodes/Node.h"

namespace engine {
class Label;
}

namespace kova {

class Label : public Node {
public:
    // A box width of 0 leaves lines unbounded; a width wraps them at it.
    static std::shared_ptr<Label> create(Api& api, std::string id, std::string text, std::string font, double size,
                                         double boxWidth = 0, double boxHeight = 0);
    // Label(id, text, font, size), OverrideDefault, the colour, then each effect the record has.
    // Null for a record without text, font or size.
    static std::shared_ptr<Node> gen(Api& api, const nlohmann::json& record);

    std::string text;  // as given at creation; setString does not change it
    std::string font;  // as passed, before resolution
    double size = 0;
    std::optional<std::array<double, 5>> stroke;  // r, g, b, a, width
    std::optional<std::array<double, 7>> shadow;  // r, g, b, a, dx, dy, blur
    std::optional<std::array<double, 4>> glow;    // r, g, b, a

    // One extra hold on the engine label; when the label leaves the scene its engine label goes into
    // the pool list of its text, font and size unless that list is full, and this label lets go of it.
    void registManagedNode();

    // The engine label's current text (a text field's: what is typed in it).
    std::string string() const;
    void setString(const std::string& utf8);
    void setStroke(double r, double g, double b, double a, double width);
    // dx, dy in engine directions (y up).
    void setShadow(double r, double g, double b, double a, double dx, double dy, double blur);
    void setGlow(double r, double g, double b, double a);

    nlohmann::json serialize() const override;
    // The engine size with the width 2 less; a single blank grows by a third of the font size instead.
    std::pair<double, double> contentSize() const override;
    // Colours the text.
    void setColor(double r, double g, double b) override;

    engine::Label* engineLabel() const;

    // Use create; public for make_shared.
    Label(Api& api, std::string id) : Node(api, std::move(id)) {}

private:
    bool managed_ = false;
};

}  // namespace kova
