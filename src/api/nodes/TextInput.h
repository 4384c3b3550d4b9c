#pragma once
// An editable text field over the engine's text input. It shows the placeholder while empty; a tap on
// it opens text entry and a tap on another touch node closes it. string and setString (from Label)
// read and write the text in the field; `value` keeps the text given at creation. Coloured through
// the engine colour, and its content size is the engine's.
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "api/nodes/Label.h"

namespace engine {
class TextInput;
}

namespace kova {

class TextInput : public Label {
public:
    static constexpr double kInterfaceZ = 9999999;
    static constexpr double kGuiPriority = 60000;

    // With the interface flag the field sits above everything (z 9999999, touch priority 60000).
    // The field registers itself with the touch manager.
    static std::shared_ptr<TextInput> create(Api& api, std::string id, std::string placeholder, std::string value,
                                             std::string font, double size, bool interfaceLayer = false);
    // TextInput(id, holder, value, font, size) without the interface flag, OverrideDefault, the colour.
    // Null for a record without holder, value, font or size.
    static std::shared_ptr<Node> gen(Api& api, const nlohmann::json& record);

    std::string holder;  // placeholder
    std::string value;   // as given at creation; typing does not change it

    // true: takes the keyboard focus and opens text entry; false: ends it.
    void setEnableIME(bool on);
    void setMaxLength(int letters);
    void setPasswordMode(bool on);

    nlohmann::json serialize() const override;
    std::pair<double, double> contentSize() const override { return Node::contentSize(); }
    void setColor(double r, double g, double b) override { Node::setColor(r, g, b); }

    engine::TextInput* engineInput() const;

    // Use create; public for make_shared.
    TextInput(Api& api, std::string id) : Label(api, std::move(id)) {}
};

}  // namespace kova
