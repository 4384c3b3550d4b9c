/*
 * Draws text through an engine label and keeps the font, size, colour and effects as logical
 * fields for saving. Creation first asks a pool for an engine label with the same text, font and
 * size, and makes a new one only when there is none. A managed label hands its engine object back
 * to that pool from an engine event. The setters store the value first and then pass it on if an
 * engine label is there, so the fields hold without one.
 */
#include "api/nodes/Label.h"

#include "api/Api.h"
#include "api/nodes/EngineNumbers.h"
#include "api/nodes/FontResolution.h"
#include "api/nodes/NodeRecord.h"
#include "engine/Director.h"
#include "engine/text/Label.h"
#include "native/JsonText.h"
#include "vm/values/Value.h"

namespace kova {
namespace {

// Names the pool's event handler, so that it can be removed without touching other handlers.
constexpr const char* kPoolHandler = "kova.labelpool";

engine::Color4B rgba(double r, double g, double b, double a) {
    return {engineByte(r), engineByte(g), engineByte(b), engineByte(a)};
}

// A pooled label comes back as a new one would be: its text, no effects, default placement.
void prepareForReuse(engine::Label& label, const std::string& text, engine::Size box) {
    label.stopAllActions();
    // A shader bound to the earlier owner would otherwise go on drawing the reused label.
    label.setProgramState(nullptr);
    label.disableEffects();
    label.setTextColor({});
    label.setColor({255, 255, 255});
    label.setOpacity(255);
    label.setVisible(true);
    label.setScale(1, 1);
    label.setRotation(0);
    label.setAnchorPoint({0.5f, 0.5f});
    label.setPosition(0, 0);
    label.setLocalZOrder(0);
    // The pool key holds the text from creation, but setString may have changed what the engine
    // label shows since, so the text is set again.
    label.setString(text);
    // The box is no part of the pool key, so a pooled label may come with another one.
    label.setDimensions(box);
}

}  // namespace

std::shared_ptr<Label> Label::create(Api& api, std::string id, std::string text, std::string font, double size,
                                     double boxWidth, double boxHeight) {
    auto l = std::make_shared<Label>(api, std::move(id));
    l->type = "Label";
    l->initialize();
    l->text = std::move(text);
    l->font = std::move(font);
    l->size = size;
    const engine::Size box{static_cast<float>(boxWidth), static_cast<float>(boxHeight)};
    // The three key parts must be formed just as in registManagedNode, or returned labels would
    // not be found.
    if (auto pooled = api.ManagedNodePool.take(l->text, l->font, vm::numberText(size))) {
        prepareForReuse(*pooled, l->text, box);
        l->node = std::move(pooled);
    } else {
        const std::string file = engineFontPath(api, labelFontFile(api, l->font));
        l->node = engine::Label::create(api.director().text(), l->text, file, static_cast<float>(size), box);
    }
    l->linkEngineObject();
    l->initEventHandler();
    return l;
}

std::shared_ptr<Node> Label::gen(Api& api, const nlohmann::json& r) {
    auto id = record::text(r, "id");
    auto text = record::text(r, "text");
    auto font = record::text(r, "font");
    auto size = record::number(r, "size");
    // These four fields are required, and a record lacking one gives no label; colour and effects
    // below are optional.
    if (!id || !text || !font || !size) return nullptr;
    auto l = create(api, *id, *text, *font, *size);
    l->OverrideDefault(r);
    using record::numbers;
    if (auto c = numbers<3>(r, "color")) l->setColor((*c)[0], (*c)[1], (*c)[2]);
    if (auto s = numbers<5>(r, "stroke")) l->setStroke((*s)[0], (*s)[1], (*s)[2], (*s)[3], (*s)[4]);
    if (auto s = numbers<7>(r, "shadow")) l->setShadow((*s)[0], (*s)[1], (*s)[2], (*s)[3], (*s)[4], (*s)[5], (*s)[6]);
    if (auto g = numbers<4>(r, "glow")) l->setGlow((*g)[0], (*g)[1], (*g)[2], (*g)[3]);
    return l;
}

engine::Label* Label::engineLabel() const { return dynamic_cast<engine::Label*>(node.get()); }

void Label::registManagedNode() {
    engine::Label* label = engineLabel();
    // The flag keeps a second call from adding another handler and retaining again.
    if (!label || managed_) return;
    managed_ = true;
    retain();
    // The handler outlives this label when the label goes first; it keeps only the key and a weak link.
    label->addEventHandler(kPoolHandler, [pool = &api().ManagedNodePool, key = std::array{text, font, vm::numberText(size)},
                                          self = std::weak_ptr<Label>(std::static_pointer_cast<Label>(shared_from_this()))](
                                             engine::Node& engineNode, engine::NodeEvent) {
        engineNode.removeEventHandlers(kPoolHandler);
        // This strong pointer keeps the engine label alive while its owner lets go of it below.
        auto kept = std::static_pointer_cast<engine::Label>(engineNode.shared_from_this());
        // The owner may be gone or hold a different engine object by now; it lets go only if it
        // still holds this one.
        if (auto owner = self.lock(); owner && owner->node.get() == &engineNode) owner->letGoOfEngineObject();
        pool->put(key[0], key[1], key[2], std::move(kept));
    });
}

std::string Label::string() const {
    // Reads what the engine label shows, which can differ from the text field after setString.
    const engine::Label* label = engineLabel();
    return label ? label->string() : std::string();
}

void Label::setString(const std::string& utf8) {
    // The text field stays as it was, so serialize, contentSize and the pool key go on using the
    // text from creation.
    if (engine::Label* label = engineLabel()) label->setString(utf8);
}

void Label::setStroke(double r, double g, double b, double a, double width) {
    // The record keeps the raw doubles, while rgba clamps what the engine gets: a red of 300 is
    // saved as 300 and drawn as 255.
    stroke = {r, g, b, a, width};
    if (engine::Label* label = engineLabel()) label->enableOutline(rgba(r, g, b, a), static_cast<float>(width));
}

void Label::setShadow(double r, double g, double b, double a, double dx, double dy, double blur) {
    shadow = {r, g, b, a, dx, dy, blur};
    if (engine::Label* label = engineLabel())
        label->enableShadow(rgba(r, g, b, a), {static_cast<float>(dx), static_cast<float>(dy)},
                            static_cast<float>(blur));
}

void Label::setGlow(double r, double g, double b, double a) {
    glow = {r, g, b, a};
    if (engine::Label* label = engineLabel()) label->enableGlow(rgba(r, g, b, a));
}

nlohmann::json Label::serialize() const {
    nlohmann::json j = Node::serialize();
    j["text"] = native::textToJson(text);
    j["font"] = native::textToJson(font);
    j["size"] = size;
    if (stroke) j["stroke"] = *stroke;
    if (shadow) j["shadow"] = *shadow;
    if (glow) j["glow"] = *glow;
    return j;
}

std::pair<double, double> Label::contentSize() const {
    if (!node) return {0, 0};
    auto [w, h] = Node::contentSize();
    // A text of one space is widened by a third of the font size, so size 30 adds 10; other texts
    // lose 2 from their width.
    return {text == " " ? w + size / 3 : w - 2, h};
}

void Label::setColor(double r, double g, double b) {
    color = {r, g, b};
    // Sets the text colour with full alpha, not the node colour, which prepareForReuse resets to
    // white.
    if (engine::Label* label = engineLabel()) label->setTextColor(rgba(r, g, b, 255));
}

}  // namespace kova
