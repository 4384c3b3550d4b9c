/*
 * Makes a text entry field and ties the touch handlers to it: a touch that ends on the field turns
 * text entry on, and one that misses it turns it off. create sets up the engine field first, then
 * the handlers, and hands the finished node to the touch hook last. serialize writes the node's
 * own fields, so `value` is saved as the node holds it, not as read from the engine field.
 */
#include "api/nodes/TextInput.h"

#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/nodes/FontResolution.h"
#include "api/nodes/NodeRecord.h"
#include "engine/Director.h"
#include "engine/text/TextInput.h"
#include "native/JsonText.h"

namespace kova {

std::shared_ptr<TextInput> TextInput::create(Api& api, std::string id, std::string placeholder, std::string value,
                                             std::string font, double size, bool interfaceLayer) {
    auto t = std::make_shared<TextInput>(api, std::move(id));
    t->initialize();
    t->value = std::move(value);
    t->holder = std::move(placeholder);
    t->font = std::move(font);
    t->size = size;
    t->type = "TextInput";
    // The font is resolved only for the engine; t->font keeps the name as given, which is what the
    // record saves.
    auto field = engine::TextInput::create(api.director().text(), t->holder,
                                           engineFontPath(api, ttfTest(api, t->font)), static_cast<float>(size));
    field->attachInput(&api.input());
    t->node = std::move(field);
    t->linkEngineObject();
    if (!t->value.empty()) t->setString(t->value);
    t->initEventHandler();
    // The handler gets its node as an argument and captures nothing, so the node does not hold a
    // pointer to itself.
    t->onTouchUp = [](std::optional<engine::Vec2>, Node& n) {
        if (auto* self = dynamic_cast<TextInput*>(&n)) self->setEnableIME(true);
    };
    t->onTouchMiss = [](std::optional<engine::Vec2>, Node& n) {
        if (auto* self = dynamic_cast<TextInput*>(&n)) self->setEnableIME(false);
    };
    // These kinds name the two handlers set above and have to change together with them.
    t->touchKinds.up = handler_kind::kTextEntryOn;
    t->touchKinds.miss = handler_kind::kTextEntryOff;
    // An interface field is raised in both draw order and touch priority.
    if (interfaceLayer) {
        t->setZ(kInterfaceZ);
        t->touchPriority = kGuiPriority;
    }
    // The hook may be unset. It comes last, so that it sees the final handlers, order and
    // priority.
    if (api.hooks.touchRegistNode) api.hooks.touchRegistNode(*t);
    return t;
}

std::shared_ptr<Node> TextInput::gen(Api& api, const nlohmann::json& r) {
    auto id = record::text(r, "id");
    auto holder = record::text(r, "holder");
    auto value = record::text(r, "value");
    auto font = record::text(r, "font");
    auto size = record::number(r, "size");
    // An empty text counts as present; only a missing key or a value of the wrong kind refuses the
    // record.
    if (!id || !holder || !value || !font || !size) return nullptr;
    auto t = create(api, *id, *holder, *value, *font, *size);
    t->OverrideDefault(r);
    if (auto c = record::numbers<3>(r, "color")) t->setColor((*c)[0], (*c)[1], (*c)[2]);
    return t;
}

engine::TextInput* TextInput::engineInput() const { return dynamic_cast<engine::TextInput*>(node.get()); }

void TextInput::setEnableIME(bool on) {
    if (engine::TextInput* field = engineInput()) field->setEnableIME(on);
}

void TextInput::setMaxLength(int letters) {
    if (engine::TextInput* field = engineInput()) field->setMaxLength(letters);
}

void TextInput::setPasswordMode(bool on) {
    if (engine::TextInput* field = engineInput()) field->setPasswordMode(on);
}

nlohmann::json TextInput::serialize() const {
    nlohmann::json j = Node::serialize();
    j["holder"] = native::textToJson(holder);
    j["value"] = native::textToJson(value);
    j["font"] = native::textToJson(font);
    j["size"] = size;
    return j;
}

}  // namespace kova
