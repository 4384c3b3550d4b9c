/*
 * Collects typed letters into entries and shows them as a column of labels. Letters gather in
 * pending until commitString joins them into one entry under currentName; show walks the entries
 * from newest to oldest and makes the labels, runScrollEvent shifts them and hide detaches them.
 * The constructor plugs hiding, scrolling and the showing flag into the Api's hooks, and the
 * destructor empties those hooks because they capture this.
 */
#include "api/textwindow/Backlog.h"

#include "api/Api.h"
#include "api/nodes/Label.h"
#include "api/nodes/NodeRecord.h"
#include "native/JsonText.h"
#include "vm/values/Value.h"

namespace kova {
namespace {

constexpr const char* kDefaultFont = "NanumBarunGothic";
constexpr double kBacklogZ = 10000000;
// How far below the top of the screen the top of the oldest entry may be scrolled.
constexpr double kScrollSlack = 200;

}  // namespace

nlohmann::json BacklogConfig::toJson() const {
    using native::numberToJson;
    // fromJson reads these same keys. A key renamed only here would make the load fail for
    // fontSize, logLimit and fontColor, and silently give the default for the others.
    return {{"fontName", native::textToJson(fontName)},
            {"fontSize", numberToJson(fontSize)},
            {"lineMargin", numberToJson(lineMargin)},
            {"logLimit", numberToJson(logLimit)},
            {"namePos", numberToJson(namePos)},
            {"fontColor", {numberToJson(fontColor[0]), numberToJson(fontColor[1]), numberToJson(fontColor[2])}}};
}

std::variant<BacklogConfig, std::string> BacklogConfig::fromJson(const nlohmann::json& r) {
    if (!r.is_object()) return std::string("backlog configuration: not an object");
    auto missing = [](const char* key) {
        return "backlog configuration: \"" + std::string(key) + "\" is missing or unreadable";
    };
    BacklogConfig c;
    auto fontSize = record::number(r, "fontSize");
    if (!fontSize) return missing("fontSize");
    auto logLimit = record::number(r, "logLimit");
    if (!logLimit) return missing("logLimit");
    auto color = r.find("fontColor");
    if (color == r.end() || !color->is_array()) return missing("fontColor");
    c.fontSize = *fontSize;
    c.logLimit = *logLimit;
    // Missing or non-number components become 255, so [10, 20] reads as 10, 20, 255; components
    // after the third are ignored.
    for (std::size_t i = 0; i < c.fontColor.size(); ++i) {
        const auto component = i < color->size() ? native::scalarFromJson((*color)[i]) : std::nullopt;
        const bool isNumber = component && component->kind == native::JsonScalar::Kind::Number;
        c.fontColor[i] = isNumber ? component->number : 255;
    }
    c.fontName = record::text(r, "fontName").value_or(kDefaultFont);
    c.lineMargin = record::number(r, "lineMargin").value_or(10);
    c.namePos = record::number(r, "namePos").value_or(150);
    return c;
}

Backlog::Backlog(Api& api) : api_(api) {
    api_.hooks.hideBacklog = [this] { hide(); };
    api_.hooks.backlogScroll = [this](double dy) { return runScrollEvent(dy); };
    api_.hooks.backlogShowing = [this] { return isShowing; };
}

Backlog::~Backlog() {
    api_.hooks.hideBacklog = nullptr;
    api_.hooks.backlogScroll = nullptr;
    api_.hooks.backlogShowing = nullptr;
}

void Backlog::setConfig(const BacklogConfig& config) {
    configs = config;
    dropBeyondLimit();
}

// The empty check ends the loop for a negative limit, which no size can get down to. A fractional
// limit keeps its whole part: 2.5 leaves two entries.
void Backlog::dropBeyondLimit() {
    while (!logdatas.empty() && static_cast<double>(logdatas.size()) > configs.logLimit) logdatas.erase(logdatas.begin());
}

// Names move up one place per call: after "A" and then "B", currentName is "A", and a line
// committed now is stored under "A".
void Backlog::setName(std::optional<std::string> name) {
    currentName = std::move(nextName);
    nextName = std::move(name);
}

void Backlog::addPendingString(std::string letter) { pending.push_back(std::move(letter)); }

void Backlog::commitString() {
    std::string text;
    for (const auto& letter : pending) text += letter;
    if (text.empty()) return;
    logdatas.push_back({currentName, std::move(text)});
    pending.clear();
    if (static_cast<double>(logdatas.size()) > configs.logLimit) logdatas.erase(logdatas.begin());
}

std::shared_ptr<Label> Backlog::addLabel(const std::string& text, double width) {
    const std::string font = configs.fontName.empty() ? kDefaultFont : configs.fontName;
    auto label = Label::create(api_, api_.GetUUID(), text, font, configs.fontSize, width);
    api_.AttachDisplay(label);
    label->setColor(configs.fontColor[0], configs.fontColor[1], configs.fontColor[2]);
    label->setZ(kBacklogZ);
    label->setAnchorPoint(0, 1);
    // hide and runScrollEvent reach labels only through this list; a label left out would stay on
    // screen and not scroll.
    labelContainer.push_back(label);
    return label;
}

void Backlog::show(double x, double y, double width) {
    yPos = 0;
    double pen = y;
    for (auto entry = logdatas.rbegin(); entry != logdatas.rend(); ++entry) {
        auto label = addLabel(entry->text, width);
        // The pen moves before the label is placed because the anchor is the label's top. With y
        // 600, margin 10 and heights 40 and 20, the tops land at 550 and 520.
        pen -= label->contentSize().second + configs.lineMargin;
        label->setPosition(x, pen);
        // The leading line break sets the name level with the entry's first line after its own.
        if (entry->name && !entry->name->empty()) addLabel("\n" + *entry->name, 0)->setPosition(x - configs.namePos, pen);
    }
    // A last pen of -500 gives a limit of -700, which brings the oldest top down to 200. A pen
    // above 200 gives a positive limit, so a short log does not scroll.
    limitYPos = pen - kScrollSlack;
    isShowing = true;
}

void Backlog::hide() {
    if (!isShowing) return;
    for (const auto& label : labelContainer) api_.DetachDisplay(label);
    labelContainer.clear();
    isShowing = false;
}

bool Backlog::runScrollEvent(double dy) {
    if (!isShowing) return false;
    yPos += dy;
    if (yPos > 0) {
        yPos = 0;
        return false;
    }
    // Taking dy off again keeps the offset and the labels in step when the oldest end refuses the
    // move.
    if (yPos < limitYPos) {
        yPos -= dy;
        return true;
    }
    // y runs downward, so dy is subtracted: a dy of -30 takes a label from y 100 to 130 and brings
    // older entries into view.
    for (const auto& label : labelContainer) label->setPosition(label->_x, vm::Value(label->position().second - dy));
    return true;
}

void Backlog::clear() {
    logdatas.clear();
    pending.clear();
}

}  // namespace kova
