// The frame loop: the input script's events before each frame, the frame (drawn or not), the game
// clock and its limit, the pacing of real-time frames; at the end the flush and the dump.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "api/Api.h"
#include "api/ScriptPath.h"
#include "api/media/SoundRegistry.h"
#include "base/Log.h"
#include "boot/Player.h"
#include "boot/RemoteScreen.h"
#include "boot/StopSignals.h"
#include "boot/headless/Dump.h"
#include "boot/headless/PlayerScreenshot.h"
#include "boot/headless/ShownLineLog.h"
#include "engine/Director.h"
#include "engine/gfx/ImageLoader.h"
#include "engine/gfx/Window.h"
#include "vm/Machine.h"
#include "vm/PersistentVariables.h"

namespace boot {

namespace {

std::uint64_t monotonicNs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

// A fixed-step run does not outrun the picture loader nor the slot writer: the frame waits for the
// pictures and the writes asked for before it, so what a game time shows does not hang on how fast
// the machine decodes or its disk flushes.
void awaitBackground(engine::Director& director) {
    director.writer().drain();
    engine::ImageLoader& loader = director.imageLoader();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true) {
        loader.pollCompleted();
        if (!loader.busy() || std::chrono::steady_clock::now() >= until) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

void Player::tick(float dt) {
    if (skipWaitInNextDt_) {
        dt = static_cast<float>(kFrameInterval);
        skipWaitInNextDt_ = false;
    }
    now_ += dt;
    scheduler_.tick(dt);
}

bool Player::frameWithoutDrawing() {
    // The director's frame less its events and its drawing: input comes from the script.
    float dt = static_cast<float>(kFrameInterval);
    std::uint64_t counter = monotonicNs();
    if (!options_.fixedStep && lastCounterNs_ != 0)
        dt = std::min(0.25f, static_cast<float>(static_cast<double>(counter - lastCounterNs_) / 1e9));
    lastCounterNs_ = counter;
    director_->imageLoader().pollCompleted();
    director_->writer().poll();
    tick(dt);
    director_->actions().update(dt);
    // Nothing presents: every tenth frame the GL is made to finish, so what it keeps for deleted
    // textures is given back.
    if (frames_ % 10 == 0 && window_) window_->finishGl();
    return !director_->isEnding();
}

int Player::run() {
    InputFeeder feeder(std::move(inputScript_));
    const auto interval = std::chrono::duration<double>(kFrameInterval);
    int status = 0;
    try {
        TraceStages::Scope stage(stages_, "frame loop");
        while (!(options_.time && now_ >= *options_.time - 1e-9)) {
            if (int signal = stopSignal()) {
                base::logLine(std::string("kova: ") + stopSignalName(signal) + ": the run ends");
                break;
            }
            auto started = std::chrono::steady_clock::now();
            if (options_.fixedStep) awaitBackground(*director_);
            feeder.beforeFrame(now_, *this);
            const double wall = monotonicSeconds(), cpu = threadCpuSeconds();
            bool going = options_.noDraw ? frameWithoutDrawing() : director_->frame();
            slowestFrameWall_ = std::max(slowestFrameWall_, monotonicSeconds() - wall);
            const double frameCpu = threadCpuSeconds() - cpu;
            slowestFrameCpu_ = std::max(slowestFrameCpu_, frameCpu);
            ++frames_;
            if (!options_.dump.empty()) frameCpuMs_.push_back(static_cast<float>(frameCpu * 1e3));
            if (!firstDrawnAt_ && director_->framesDrawn() > 0) firstDrawnAt_ = monotonicSeconds();
            if (!going || director_->isEnding()) break;
            if (options_.fixedStep) continue;
            auto rest = interval - (std::chrono::steady_clock::now() - started);
            if (rest > std::chrono::duration<double>::zero()) std::this_thread::sleep_for(rest);
        }
    } catch (const std::exception& e) {
        // Script failures are printed where they happen; this is one of the player itself.
        printTraceback(e.what(), stages_.failedIn());
        status = 1;
    }

    // The window closes: what the game changed last is written before the process goes.
    persistent_->VarFlush();
    if (persistent_->dirty()) {
        base::logLine("kova: the persistent variables could not be saved");
        status = 1;
    }
    if (!options_.dump.empty()) {
        if (auto err = writeDump(options_.dump, dump())) {
            base::logLine("kova: the dump cannot be written: " + *err);
            status = 1;
        }
    }
    // Each failed write of the run's outputs printed its line when it happened.
    if (outputFailed_ || (lineLog_ && lineLog_->failed())) status = 1;
    teardown();
    return status;
}

nlohmann::json Player::dump() const {
    DumpSources s{globals, machine_, api_.get(), remote_.get()};
    s.sounds = sounds_.get();
    if (textWindow_) s.dialog = textWindow_->dialog();
    s.backlog = backlog_.get();
    s.time = now_;
    s.frames = frames_;
    if (window_) {
        engine::Size size = window_->windowSize();
        s.windowWidth = static_cast<int>(size.width);
        s.windowHeight = static_cast<int>(size.height);
    }
    s.fullscreen = windowFullscreen_;
    if (director_) s.framesDrawn = director_->framesDrawn();
    s.firstDrawnAt = firstDrawnAt_;
    s.frameCpuMs = &frameCpuMs_;
    s.browser = &browserOpened_;
    s.slowestFrameWall = slowestFrameWall_;
    s.slowestFrameCpu = slowestFrameCpu_;
    slowestFrameWall_ = slowestFrameCpu_ = 0;
    return dumpState(s);
}

bool Player::reached(const std::string& macro, int instruction) {
    // A scene run in a thread of its own is named by its module; one run inside a thread by the name
    // it was called with.
    const std::string packaged = machine_.packagedModule(macro).value_or(std::string());
    for (const auto& t : machine_.loops()) {
        if (!t->alive) continue;
        for (const auto& f : t->frames)
            if ((f.macro == macro || (!packaged.empty() && f.macro == packaged)) && f.index >= instruction) return true;
    }
    return false;
}

void Player::writeDumpTo(const std::string& file) {
    if (auto err = writeDump(file, dump())) {
        base::logLine("kova: the dump " + file + " cannot be written: " + *err);
        outputFailed_ = true;
    }
}

engine::Vec2 Player::toDesign(engine::Vec2 window) { return window_->toDesign(window.x, window.y); }

void Player::touches(engine::TouchPhase phase, const std::vector<engine::Touch>& touches) {
    director_->input().dispatchTouches(phase, touches);
}

void Player::mouse(const engine::MouseEvent& event) { director_->input().dispatchMouse(event); }

void Player::key(const engine::KeyEvent& event) { director_->input().dispatchKey(event); }

void Player::remove(const std::string& relative) {
    auto path = kova::joinInside(writable_, relative, "remove");
    if (!path) return;
    std::error_code ec;
    std::filesystem::remove_all(*path, ec);
    if (ec) base::logLine("kova: " + relative + " cannot be removed: " + ec.message());
}

void Player::screenshot(const std::string& file) {
    if (auto err = saveScreenshot(*director_, file)) {
        base::logLine("kova: the screenshot " + file + " failed: " + *err);
        outputFailed_ = true;
    }
}

}  // namespace boot
