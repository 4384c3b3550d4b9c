/*
 * Brings the player up, switches scenes and takes everything down again. start() prepares the
 * input script and line log, runs loadTime and then StartApp, which opens the window and director,
 * puts the remote screen on them, and either runs the title scene (a release build) or starts the
 * tool link (a development build). Each step relies on objects made by the one before, and
 * teardown releases them in a fixed order. The window size is held in the globals, the design size
 * and the display API, which InitWindow and ScreenReSize keep up to date.
 */
#include "boot/Player.h"

#include <cstdlib>
#include <exception>

#include "api/Api.h"
#include "api/media/SoundRegistry.h"
#include "api/textwindow/Backlog.h"
#include "base/Log.h"
#include "boot/RemoteScreen.h"
#include "boot/headless/Dump.h"
#include "boot/headless/ShownLineLog.h"
#include "engine/Director.h"
#include "engine/gfx/Window.h"
#include "engine/media/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/MessageBox.h"
#include "native/PersistentStore.h"
#include "native/StringFile.h"
#include "vm/PersistentVariables.h"

namespace boot {

namespace {

constexpr int kRemoteWidth = 800, kRemoteHeight = 600;

}  // namespace

Player::Player(PlayerOptions options, Parts parts) : options_(std::move(options)), parts_(std::move(parts)) {}

Player::~Player() { teardown(); }

bool Player::start() {
    // Set before any window is opened, since SDL reads its driver choice from the environment when
    // it initialises; the last argument replaces a value already set.
    if (options_.headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    try {
        TraceStages::Scope stage(stages_, "main");
        if (!options_.input.empty()) {
            native::LoadedFile file = native::loadFile(options_.input);
            if (file.status != native::LoadedFile::Status::Read)
                throw StartupError("cannot read the input script " + options_.input +
                                   (file.reason.empty() ? "" : ": " + file.reason));
            auto parsed = parseInputScript(file.text);
            if (auto* err = std::get_if<std::string>(&parsed)) throw StartupError(*err);
            inputScript_ = std::move(std::get<std::vector<InputCommand>>(parsed));
        }
        if (!options_.lineLog.empty()) {
            // The log gets a function, not a value, so it reads the game time current at each
            // call.
            lineLog_ = std::make_unique<ShownLineLog>(options_.lineLog, [this] { return now_; });
            if (!lineLog_->open()) throw StartupError("cannot open the line log " + options_.lineLog);
        }
        // Has to precede StartApp, which dereferences files_ for the remote screen.
        loadTime();
        StartApp();
        return true;
    } catch (const std::exception& e) {
        std::string message = printTraceback(e.what(), stages_.failedIn());
        // Shown before teardown because the box is given the window; window_ is still null when
        // the failure came before it was opened.
        engine::makeMessageBox(options_.headless, window_.get())->show(message, "kova");
        teardown();
        return false;
    }
}

void Player::StartApp() {
    TraceStages::Scope stage(stages_, "StartApp");
    exportCheck();
    // Desktop: a window of 800 x 600 for the remote screen, or the full screen an exported build asks for.
    if (globals._FULLSCREEN) InitWindow(std::nullopt, true);
    else InitWindow(std::pair{kRemoteWidth, kRemoteHeight}, false);
    // A player never sees the developer's screen: black until the game's first frame. The screen
    // is still made (after the black, which does not wait for its pictures and fonts).
    if (globals.IS_RELEASE && !options_.noDraw) {
        director_->clearWindow();
        firstDrawnAt_ = monotonicSeconds();
    }
    remote_ = std::make_unique<RemoteScreen>(*director_, *files_);
    // The scene name is worked out when the callback runs, not now.
    remote_->onRunSavedFiles = [this] { RunScene(titleScene(), std::nullopt); };
    remote_->ShowRemoteScreen(kRemoteWidth, kRemoteHeight, true);

    // A release build ends here and never reaches the tool link.
    if (globals.IS_RELEASE) {
        RunScene(titleScene(), std::nullopt);
        return;
    }
    // Drawn now, so that the window is not blank while the developer waits for the tool.
    if (!options_.noDraw && director_->drawIfChanged()) firstDrawnAt_ = monotonicSeconds();
    base::logLine(std::string("no export marker ") + package::kExportMarker + ": development mode");
    RemoteLog("false");  // not Windows
#if KOVA_TOOL_LINK
    if (parts_.toolLink) {
        ToolLinkOptions config;
        config.broadcast = options_.broadcast;
        // Without a port option, the default in ToolLinkOptions stands.
        if (options_.toolPort) config.toolPort = *options_.toolPort;
        toolLink_ = parts_.toolLink(*this, config);
        return;
    }
    RemoteLog("tool link: not available");
#else
    RemoteLog("tool link: not in this build");
#endif
}

void Player::InitWindow(std::optional<std::pair<int, int>> size, bool fullscreen) {
    TraceStages::Scope stage(stages_, "InitWindow");
    // Window and director are made on the first call only. A later call ignores the fullscreen
    // argument and just renews the design size, the globals and the frame interval.
    if (!window_) {
        engine::WindowConfig config;
        config.title = globals.PROJ_TITLE;
        config.fullscreen = fullscreen;
        if (size) {
            config.width = size->first;
            config.height = size->second;
        }
        // Design units start out equal to the configured window size, one to one.
        config.design = {static_cast<float>(config.width), static_cast<float>(config.height)};
        window_ = engine::Window::open(config);
        if (!window_) throw StartupError("no window can be opened (the reason is printed above)");
        windowFullscreen_ = fullscreen;
        director_ = std::make_unique<engine::Director>(*window_);
        director_->setFixedStep(options_.fixedStep);
        // The callback holds this, so teardown clears it before the members it uses are gone.
        director_->setTick([this](float dt) { tick(dt); });
    }
    // Asked of the open window, as its real size may differ from the configured one; it becomes
    // the design size when the caller gave none.
    engine::Size visible = window_->windowSize();
    if (size) window_->setDesignSize({static_cast<float>(size->first), static_cast<float>(size->second)});
    else window_->setDesignSize(visible);
    globals.WIN_WIDTH = size ? size->first : static_cast<int>(visible.width);
    globals.WIN_HEIGHT = size ? size->second : static_cast<int>(visible.height);
    director_->setFrameInterval(kFrameInterval);
}

// A full-screen window keeps its own size and only the design size changes: asking for 1280 x 720
// on a 1920 x 1080 screen leaves the window at 1920 x 1080 with a 1280 x 720 design. Before a
// window exists, only the stored numbers change.
void Player::ScreenReSize(int width, int height) {
    if (window_) {
        if (!windowFullscreen_) window_->setWindowSize(width, height);
        window_->setDesignSize({static_cast<float>(width), static_cast<float>(height)});
    }
    globals.WIN_WIDTH = width;
    globals.WIN_HEIGHT = height;
    // The display API has its own copy of the size, which would go stale otherwise.
    if (api_) {
        api_->WIN_WIDTH = width;
        api_->WIN_HEIGHT = height;
    }
}

std::string Player::titleScene() const { return options_.scene.value_or(package::kTitleScene); }

void Player::RunScene(const std::string& scene, std::optional<int> line) {
    TraceStages::Scope stage(stages_, "RunScene");
    // The qualifier is needed: inside the class, plain RunScene finds this member, not the free
    // function. That function drives the sequence through the private RunSceneSteps overrides, and
    // the cast is allowed only because it is made in a member.
    boot::RunScene(static_cast<RunSceneSteps&>(*this), scene, line);
}

void Player::RemoteLog(const std::string& text) {
    if (remote_) remote_->RemoteLog(text);
}

// With no remote screen there is no log panel, which counts as forgotten.
bool Player::remoteLogForgotten() const { return !remote_ || remote_->logPanelForgotten(); }

void Player::ShowRemoteScreen() {
    if (!window_ || !remote_) return;
    engine::Size s = window_->windowSize();
    remote_->ShowRemoteScreen(static_cast<int>(s.width), static_cast<int>(s.height), false);
}

void Player::setProgress(double percent) {
    if (remote_) remote_->setProgress(percent);
}

// Runs after a failed start and again from the destructor, so each step must accept members that
// are already empty. The tool link goes first, as it was started with a reference to this player.
void Player::teardown() {
    toolLink_.reset();
    if (director_) {
        director_->setTick(nullptr);
        // The scenes leave while the display API that their nodes belong to is still there.
        director_->runScene(nullptr);
    }
    // Users go before what they use: the library before its context, and the context before the
    // text window, sounds, backlog and API it refers to.
    library_.reset();
    libraryContext_.reset();
    textWindow_.reset();
    sounds_.reset();
    backlog_.reset();
    api_.reset();
    audio_.reset();
    // The remote screen refers to the director, and the director to the window, hence this order
    // to the end.
    remote_.reset();
    director_.reset();
    window_.reset();
}

}  // namespace boot
