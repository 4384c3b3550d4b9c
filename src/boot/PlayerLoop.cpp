// The frame loop: the input script's events before each frame, the frame (drawn or not), the game
// clock and its limit, the pacing of real-time frames; at the end the flush and the dump.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "api/Api.h"
#include "api/ScriptPath.h"
#include "base/Log.h"
#include "boot/Dump.h"
#include "boot/Player.h"
#include "boot/PlayerScreenshot.h"
#include "boot/RemoteScreen.h"
#include "engine/gfx/Director.h"
#include "engine/gfx/ImageLoader.h"
#include "engine/gfx/Window.h"
#include "vm/PersistentVariables.h"

namespace boot {

namespace {

std::uint64_t monotonicNs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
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
    tick(dt);
    director_->actions().update(dt);
    return !director_->isEnding();
}

// Fixed-step frames outrun the decoding worker; in real time a picture asked for in one frame is
// there a frame or two later. Waiting for it keeps a fixed-step run what a real one would be, and
// the same every time.
void Player::awaitPictures() {
    engine::ImageLoader& loader = director_->imageLoader();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        loader.pollCompleted();
        if (!loader.busy() || std::chrono::steady_clock::now() >= until) return;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

int Player::run() {
    InputFeeder feeder(std::move(inputScript_));
    const auto interval = std::chrono::duration<double>(kFrameInterval);
    int status = 0;
    try {
        TraceStages::Scope stage(stages_, "frame loop");
        while (!(options_.time && now_ >= *options_.time - 1e-9)) {
            auto started = std::chrono::steady_clock::now();
            if (options_.fixedStep) awaitPictures();
            feeder.beforeFrame(now_, *this);
            bool going = options_.noDraw ? frameWithoutDrawing() : director_->frame();
            ++frames_;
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
    teardown();
    return status;
}

nlohmann::json Player::dump() const {
    DumpSources s{globals, machine_, api_.get(), remote_.get()};
    s.backlog = backlog_.get();
    s.sounds = sounds_.get();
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
    return dumpState(s);
}

void Player::writeDumpTo(const std::string& file) const {
    if (auto err = writeDump(file, dump())) base::logLine("kova: the dump cannot be written: " + *err);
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
    if (auto err = saveScreenshot(*director_, file)) base::logLine("kova: the screenshot " + file + " failed: " + *err);
}

}  // namespace boot
