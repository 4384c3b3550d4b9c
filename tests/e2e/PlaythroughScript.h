#pragma once
// The input scripts of the whole play-through, shared by its test and its benchmark: the first
// process from the title to the exit prompt, the second from slot 3 to the unlocked gallery. `at`
// names the file a dump or screenshot goes to.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace e2e {

using json = nlohmann::json;

inline constexpr const char* kStory = "시나리오.hbx";

// Design points (the window is 1280 x 720, so they are window pixels too).
inline const json kStart = {270, 617}, kLoadButton = {457, 617}, kGalleryButton = {644, 617};
inline const json kHandle = {1237, 611}, kDrawerSave = {1198, 86}, kDrawerLoad = {1198, 195};
inline const json kDrawerQuickLoad = {1198, 563}, kDrawerSkip = {1198, 413}, kDrawerClose = {1198, 645};
inline const json kSpeed1 = {787, 590}, kAutoSwitch = {980, 400}, kSlotNext = {1220, 300};
inline const json kSlotPicture = {640, 245}, kSlotClose = {50, 110}, kExitYes = {780, 470};
inline const json kTextBox = {640, 500};
inline const json kPinchIn = {{500, 360}, {780, 360}, 0.5};
inline constexpr int kEscape = 6, kSpace = 59;

// The first process: from the title to the exit prompt at instruction 1000.
inline std::vector<json> firstRun(const std::function<std::string(const std::string&)>& at) {
    std::vector<json> s = {
        {{"t", 16}, {"screenshot", at("title1.png")}},
        {{"t", 16.05}, {"dump", at("title1.json")}},
        {{"t", 16.5}, {"tap", kStart}},
        {{"reach", {kStory, 1}}, {"dump", at("story1.json")}},
        {{"reach", {kStory, 10}}, {"dump", at("first.json")}},
    };
    for (int i = 0; i < 19; ++i) s.push_back({{"after", 1.0}, {"tap", kTextBox}});
    std::vector<json> rest = {
        {{"after", 1.0}, {"dump", at("read20.json")}},
        {{"after", 0.0}, {"screenshot", at("story.png")}},
        // The drawer: speed 1, the auto-read slider dragged to its left end, the switch on.
        {{"after", 0.1}, {"tap", kHandle}},
        {{"after", 1.5}, {"tap", kSpeed1}},
        {{"after", 0.5}, {"drag", {{910, 447}, {860, 447}, {700, 447}, {500, 447}, {400, 447}}}},
        {{"after", 0.5}, {"dump", at("drawer.json")}},
        {{"after", 0.3}, {"tap", kAutoSwitch}},
        {{"after", 2.0}, {"dump", at("auto.json")}},
        // Slot 3 through the drawer's save screen, at the first line after instruction 600.
        {{"reach", {kStory, 601}}, {"tap", kHandle}},
        {{"after", 1.5}, {"tap", kDrawerSave}},
        {{"after", 1.5}, {"tap", kSlotNext}},
        {{"after", 1.0}, {"tap", kSlotNext}},
        {{"after", 1.0}, {"dump", at("savescreen.json")}},
        {{"after", 0.1}, {"tap", kSlotPicture}},
        {{"after", 3.0}, {"dump", at("saved3.json")}},
        // The quick save by pinch, then a pinch with the drawer open, which must not save.
        // The first line near 700 whose box is built again: the pinch falls inside the talk's wait.
        {{"reach", {kStory, 697}}, {"dump", at("quicksaving.json")}},
        {{"after", 0.0}, {"pinch", kPinchIn}},
        {{"after", 1.0}, {"dump", at("quicksaved.json")}},
        {{"after", 0.1}, {"tap", kHandle}},
        {{"after", 1.5}, {"pinch", kPinchIn}},
        {{"after", 1.0}, {"dump", at("pinchindrawer.json")}},
        {{"after", 0.1}, {"tap", kDrawerClose}},
        // The quick load at 720.
        {{"reach", {kStory, 720}}, {"dump", at("before-quickload.json")}},
        {{"after", 0.0}, {"tap", kHandle}},
        {{"after", 1.5}, {"tap", kDrawerQuickLoad}},
        {{"after", 4.0}, {"dump", at("quickloaded.json")}},
        {{"after", 2.0}, {"tap", kHandle}},
        {{"after", 1.5}, {"tap", kDrawerSkip}},
        {{"after", 1.0}, {"dump", at("skipping.json")}},
        {{"reach", {kStory, 1000}}, {"key", 6}},
        {{"after", 0.5}, {"dump", at("exitprompt.json")}},
        {{"after", 0.1}, {"tap", kExitYes}},
    };
    s.insert(s.end(), rest.begin(), rest.end());
    return s;
}

// The second process: slot 3 from the title's load screen, skip mode to the ending, the gallery.
inline std::vector<json> secondRun(const std::function<std::string(const std::string&)>& at) {
    std::vector<json> s = {
        {{"t", 16.5}, {"tap", kLoadButton}},
        {{"after", 1.5}, {"tap", kSlotNext}},
        {{"after", 1.0}, {"tap", kSlotNext}},
        {{"after", 1.0}, {"tap", kSlotPicture}},
        {{"after", 3.0}, {"dump", at("loaded3.json")}},
        {{"after", 0.1}, {"tap", kHandle}},
        {{"after", 1.5}, {"tap", kDrawerSkip}},
        {{"reach", {kStory, 1766}}, {"dump", at("credits.json")}},
        // The credits' 135 s and the title's logos again.
        {{"reach", {kStory, 1771}}, {"dump", at("ended.json")}},
    };
    std::vector<json> rest = {
        {{"after", 16.0}, {"screenshot", at("title2.png")}},
        {{"after", 0.05}, {"dump", at("title2.json")}},
        {{"after", 0.1}, {"tap", kGalleryButton}},
        {{"after", 1.0}, {"tap", {350, 520}}},
        {{"after", 1.0}, {"dump", at("cgpanel.json")}},
    };
    s.insert(s.end(), rest.begin(), rest.end());
    const json thumbs[] = {{270, 470}, {640, 470}, {1010, 470}};
    for (int i = 0; i < 3; ++i) {
        s.push_back({{"after", 0.1}, {"tap", thumbs[i]}});
        s.push_back({{"after", 1.0}, {"dump", at("cg" + std::to_string(i + 1) + ".json")}});
        s.push_back({{"after", 0.1}, {"tap", {640, 360}}});
        s.push_back({{"after", 1.0}, {"dump", at("cg" + std::to_string(i + 1) + "small.json")}});
    }
    s.push_back({{"after", 0.1}, {"tap", {640, 260}}});
    s.push_back({{"after", 1.0}, {"tap", {75, 100}}});
    s.push_back({{"after", 1.0}, {"dump", at("closed.json")}});
    return s;
}

}  // namespace e2e
