#pragma once
// The remote screen ("코바엔진 리모트"): the player's own screen before any game scene, with a title
// bar, a log panel, the buttons "저장된 파일 실행하기" and "크래시파일 리포트" and a progress bar.
// It is an engine scene of its own, not the display API's, so clearing the display leaves it alone.
// Its pictures come from "extensions/..." through the search paths; a missing one is printed and
// a plain colour box stands in. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/InputDispatcher.h"
#include "engine/scene/Node.h"

namespace engine {
class Button;
class Director;
class FileUtils;
class Label;
}  // namespace engine

namespace boot {

class RemoteScreen {
public:
    static constexpr size_t kLineBytes = 50;      // a longer log line keeps its first 50 bytes
    static constexpr float kPanelHeight = 300;

    RemoteScreen(engine::Director& director, engine::FileUtils& files);
    ~RemoteScreen();
    RemoteScreen(const RemoteScreen&) = delete;
    RemoteScreen& operator=(const RemoteScreen&) = delete;

    // Builds the screen for w x h engine pixels and makes it the running scene; its log panel and
    // progress bar become current. With logTouches, every touch that begins is logged as "x / y".
    void ShowRemoteScreen(int w, int h, bool logTouches);
    // Appends a line to the current panel, cut to kLineBytes at a whole UTF-8 character; dropped
    // while there is no current panel. The oldest lines go while the lines are taller than the panel.
    void RemoteLog(const std::string& text);
    // Later lines are dropped until the screen is built again.
    void forgetLogPanel();
    bool logPanelForgotten() const { return !panel_; }
    // 0 to 100.
    void setProgress(double percent);
    double progress() const { return progress_; }

    // The lines the current panel shows, oldest first; empty when none is current.
    const std::vector<std::string>& lines() const;
    // What the button "저장된 파일 실행하기" does.
    std::function<void()> onRunSavedFiles;

    engine::Node* scene() const { return scene_.get(); }
    // How many times a screen built here was drawn, on the window or into a screenshot.
    int draws() const { return *draws_; }

private:
    struct Panel {
        engine::Node::Ptr node;
        std::shared_ptr<engine::Label> label;  // made at the first line
        std::vector<std::string> lines;
    };
    struct ProgressBar;

    engine::Node::Ptr picture(const std::string& name, engine::Color3B fallback);
    engine::Node::Ptr nineSlice(const std::string& name, engine::Rect insets, engine::Color3B fallback);
    std::shared_ptr<engine::Button> button(const std::string& caption);
    std::unique_ptr<ProgressBar> progressBar();
    void reportMissing(const std::string& name);  // once per name
    void listen(bool logTouches);
    void stopListening();

    engine::Director& director_;
    engine::FileUtils& files_;
    engine::Node::Ptr scene_;
    std::unique_ptr<Panel> panel_;
    std::unique_ptr<ProgressBar> bar_;
    std::vector<std::shared_ptr<engine::Button>> buttons_;
    std::shared_ptr<engine::Button> tracking_;
    std::vector<engine::ListenerId> listeners_;
    double progress_ = 0;
    std::shared_ptr<int> draws_ = std::make_shared<int>(0);  // shared with the screens, which may outlive this
    std::vector<std::string> missing_;
};

}  // namespace boot
