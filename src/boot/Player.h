#pragma once
// The player: search paths and globals, the window, the remote screen, the run-scene sequence
// over the script machine and the display API, the frame loop with its game clock, and, in a
// development build, the tool link. Main thread only; one per process.
//
//   Player player(options, parts);
//   if (!player.start()) return 1;   // load time and StartApp; a failure was reported
//   return player.run();             // frames until the end; the flush and the dump
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boot/PlayerCommandLibrary.h"
#include "boot/PlayerGlobals.h"
#include "boot/PlayerOptions.h"
#include "boot/PlayerTextWindow.h"
#include "boot/PlayerToolLink.h"
#include "boot/ProjectInfo.h"
#include "boot/RunScene.h"
#include "boot/headless/InputScript.h"
#include "boot/headless/PlayerTrace.h"
#include "engine/media/Scheduler.h"
#include "vm/Machine.h"
#include "vm/module/Manifest.h"

namespace engine {
class AudioEngine;
class Director;
class FileUtils;
class Window;
}  // namespace engine
namespace kova {
class Api;
class Backlog;
class SoundRegistry;
}  // namespace kova
namespace native {
class PersistentStore;
}
namespace vm {
class PersistentVariables;
}

namespace boot {

class RemoteScreen;
class ShownLineLog;

class Player : public ToolLinkPlayer, private RunSceneSteps, private InputSink {
public:
    // The parts built apart from the start-up; each may be left empty.
    struct Parts {
        std::unique_ptr<CommandLibrary> library;  // none: the trial commands
        TextWindowFactory textWindow;             // none: text and markup are printed
        ToolLinkStarter toolLink;                 // none: development builds serve no tool
    };

    static constexpr double kFrameInterval = 1.0 / 60.0;

    Player(PlayerOptions options, Parts parts);
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Load time and StartApp. A failure that escapes is printed by the trace handler and shown in
    // a message box (printed when headless); false then, with everything torn down.
    bool start();
    // Frames until the window closes, the game ends it, the time limit passes or a stop signal
    // comes (StopSignals.h); then the persistent variables are flushed and the dump written. The
    // exit status: 1 when any output of the run could not be written.
    int run();

    void StartApp();
    // No size: the engine's own, and the design size follows the window's.
    void InitWindow(std::optional<std::pair<int, int>> size, bool fullscreen);
    void ScreenReSize(int width, int height);

    PlayerGlobals globals;

    // ToolLinkPlayer
    void RunScene(const std::string& scene, std::optional<int> line) override;
    void RemoteLog(const std::string& text) override;
    bool remoteLogForgotten() const override;
    void ShowRemoteScreen() override;
    void setProgress(double percent) override;
    const std::string& writablePath() const override { return writable_; }
    void dropModules(std::string_view lastComponent) override { machine_.dropModules(lastComponent); }
    engine::Scheduler& scheduler() override { return scheduler_; }

private:
    // Load time (PlayerSetup.cpp): the folders, the search paths, the machine's hooks.
    void loadTime();
    void wireMachine();
    // Folders searched for modules: the package's, then, in a development build, the writable ones.
    std::vector<std::string> moduleFolders() const;
    std::optional<std::string> readModuleFile(const std::string& modulePath) const;
    // A data file of the package (project record, manifests): its folders, then the package root,
    // then, in a development build, the writable folder.
    std::optional<std::string> readDataFile(const std::string& name, bool packageOnly) const;
    void exportCheck();
    void teardown();

    // The frame loop (PlayerLoop.cpp).
    void tick(float dt);
    bool frameWithoutDrawing();
    nlohmann::json dump() const;
    void writeDumpTo(const std::string& file);

    // RunSceneSteps (PlayerSteps.cpp)
    void loadProjectRecord() override;
    void reloadManifests() override;
    void resetMachine() override;
    void loadAnimationManager() override;
    void loadPersistentVariables() override;
    void clearDisplay() override;
    int mapLine(const std::string& scene, int line) override;
    void loadCommandLibrary() override;
    void awake() override;
    void call(const std::string& macro, int startIndex) override;
    bool moduleExists(const std::string& name) override;
    void wait(double seconds) override;
    void forgetLogPanel() override;
    void remoteLog(const std::string& line) override { RemoteLog(line); }
    void print(const std::string& line) override;

    // InputSink (PlayerLoop.cpp)
    engine::Vec2 toDesign(engine::Vec2 window) override;
    void touches(engine::TouchPhase phase, const std::vector<engine::Touch>& touches) override;
    void mouse(const engine::MouseEvent& event) override;
    void key(const engine::KeyEvent& event) override;
    void screenshot(const std::string& file) override;
    void dump(const std::string& file) override { writeDumpTo(file); }
    bool reached(const std::string& macro, int instruction) override;
    void remove(const std::string& relative) override;

    std::string titleScene() const;

    PlayerOptions options_;
    Parts parts_;
    TraceStages stages_;
    std::string root_;      // the packaged tree, ending with "/"
    std::string writable_;  // ends with "/"
    std::vector<InputCommand> inputScript_;
    std::unique_ptr<ShownLineLog> lineLog_;
    bool outputFailed_ = false;  // a dump or screenshot of the input script was not written

    std::unique_ptr<engine::FileUtils> files_;
    std::unique_ptr<native::PersistentStore> store_;
    std::unique_ptr<vm::PersistentVariables> persistent_;
    vm::Machine machine_;
    engine::Scheduler scheduler_;
    vm::FileManifest fileManifest_;
    vm::ImageManifest imageManifest_;
    std::optional<ProjectInfo> project_;

    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::Director> director_;
    bool windowFullscreen_ = false;
    std::unique_ptr<RemoteScreen> remote_;

    std::unique_ptr<engine::AudioEngine> audio_;
    std::unique_ptr<kova::Api> api_;
    std::unique_ptr<kova::Backlog> backlog_;
    std::unique_ptr<kova::SoundRegistry> sounds_;
    std::unique_ptr<TextWindow> textWindow_;
    std::unique_ptr<LibraryContext> libraryContext_;
    std::vector<std::string> browserOpened_;  // headless: what the browser was handed, for the dump
    std::unique_ptr<CommandLibrary> library_;
    bool libraryLoaded_ = false;
    std::unique_ptr<ToolLinkRunning> toolLink_;

    // Game time: every frame's dt, and the run-scene sequence's wait.
    double now_ = 0;
    std::uint64_t frames_ = 0;
    // After a blocking wait the next frame advances by one interval, not by the time waited.
    bool skipWaitInNextDt_ = false;
    std::uint64_t lastCounterNs_ = 0;  // frames without drawing in real time
    std::optional<double> firstDrawnAt_;
    std::vector<float> frameCpuMs_;  // the CPU time of every frame of the loop
    // The longest frame since the last dump, in wall and thread CPU seconds; a dump starts them again.
    mutable double slowestFrameWall_ = 0, slowestFrameCpu_ = 0;
};

}  // namespace boot
