#pragma once
// The backlog: the last lines the text window showed, each with its speaker, laid out on request
// as a column of labels at the top level of the scene, newest at the bottom, scrolled by drags and
// the wheel. One per Api; it hides itself when the display is cleared. Main thread only.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace kova {

class Api;
class Label;

// Saves keep it as JSON; a record may leave out fontName, lineMargin and namePos, and colour
// components (255 each), but not fontSize, logLimit or fontColor.
struct BacklogConfig {
    std::string fontName = "NanumBarunGothic";
    double fontSize = 20;
    double lineMargin = 10;  // design pixels between two entries
    double logLimit = 10;    // entries kept
    double namePos = 150;    // design pixels left of the entries where names start
    std::array<double, 3> fontColor{255, 255, 255};

    nlohmann::json toJson() const;
    // The configuration, or a message naming the field that is missing or unreadable.
    static std::variant<BacklogConfig, std::string> fromJson(const nlohmann::json& record);
};

struct BacklogEntry {
    std::optional<std::string> name;  // none when the text window handed over none
    std::string text;                 // line breaks included
};

class Backlog {
public:
    // Becomes the Api's backlog until it is destroyed: display clears hide it, drags, momentum and
    // the wheel scroll it.
    explicit Backlog(Api& api);
    ~Backlog();
    Backlog(const Backlog&) = delete;
    Backlog& operator=(const Backlog&) = delete;

    // The configuration in use; changes to it apply to the next commit and show.
    BacklogConfig& config() { return configs; }
    // Takes the configuration and drops the oldest entries beyond its logLimit.
    void setConfig(const BacklogConfig& config);

    // The name given now is the one after next: a committed line takes the one given before.
    void setName(std::optional<std::string> name);
    void addPendingString(std::string letter);
    // Stores the collected letters as an entry, unless they join to nothing.
    void commitString();

    // Lays the entries out from the pen at y upward (design pixels, y down), wrapped at width; names
    // go namePos to the left of x. Labels of an earlier show stay.
    void show(double x, double y, double width);
    void hide();
    // Scrolls the shown labels by dy engine units (positive upward); true when the scroll is taken,
    // also at the oldest end where nothing moves.
    bool runScrollEvent(double dy);
    // Forgets every entry and the collected line; the names, configuration and shown labels stay.
    void clear();

    BacklogConfig configs;
    std::vector<BacklogEntry> logdatas;  // oldest first
    std::vector<std::string> pending;
    std::optional<std::string> currentName{""}, nextName{""};
    std::vector<std::shared_ptr<Label>> labelContainer;
    bool isShowing = false;
    double yPos = 0;       // scroll offset, 0 or below
    double limitYPos = 0;  // the lowest offset allowed

private:
    void dropBeyondLimit();
    // A label of the entries' font, colour and layer, registered at the top level, anchored top-left.
    std::shared_ptr<Label> addLabel(const std::string& text, double width);

    Api& api_;
};

}  // namespace kova
