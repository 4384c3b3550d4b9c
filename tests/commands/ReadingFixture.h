#pragma once
// The command fixture with what the player hands the dialogue, reading-flow and sound commands: a
// text window writing into the machine's text and markup instructions, a backlog, a sound registry
// on a real audio engine (the dummy device), and sounds made at test time under packaged names
// listed in the file manifest. Taps and keys go through the input dispatcher as real events.
#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "CommandFixture.h"
#include "PlayerWindow.h"
#include "api/input/TouchManager.h"
#include "api/nodes/Label.h"
#include "engine/media/AudioEngine.h"
#include "engine/media/TestMedia.h"
#include "engine/platform/InputDispatcher.h"

namespace commandtest {

class ReadingTest : public CommandTest {
protected:
    void prepareApi() override {
        audio_ = std::make_unique<engine::AudioEngine>(8);
        api_ = std::make_unique<kova::Api>(
            kova::Platform{*director_, scheduler_, *files_, [this] { return clock_; }, nullptr, audio_.get()});
        api().touchManager().clock = [this] { return touchClock_; };
        window_ = std::make_unique<PlayerWindow>(api());
    }
    commands::CommandLibrary::Services services() override {
        commands::CommandLibrary::Services s;
        window_->handTo(s);
        s.title = "테스트";
        s.messageBox = [this](const std::string& text, const std::string& title) {
            messages.push_back("[" + title + "] " + text);
        };
        window_->handConfigsTo(s);
        return s;
    }
    void SetUp() override {
        CommandTest::SetUp();
        window_->dialog.install(vm());
    }
    void TearDown() override {
        window_.reset();
        CommandTest::TearDown();
        audio_.reset();
    }

    // A tap at a screen point (design pixels, y up) through the input dispatcher; the touch manager
    // calls the handlers on the next frame.
    void tap(float x = 640, float y = 360) {
        api().input().dispatchTouches(engine::TouchPhase::Began, {{0, x, y}});
        api().input().dispatchTouches(engine::TouchPhase::Ended, {{0, x, y}});
        frames(1);
    }
    void key(engine::KeyCode code, bool pressed) { api().input().dispatchKey({code, pressed, false}); }

    // The letters on screen, in creation order.
    std::string shown() const {
        std::string out;
        for (const auto& l : window_->dialog.allwords) out += l.label->text;
        return out;
    }

    // A tone under "sound/<packaged>" in the game's folder, listed as "sound/<name>".
    void addSound(const std::string& name, const std::string& packaged, double seconds = 4.0) {
        api().FILES.set("sound/" + name, "sound/" + packaged);
        const auto path = root_.root() / "sound" / packaged;
        std::filesystem::create_directories(path.parent_path());
        testing_support::writeToneWav(path.string(), seconds, 0.5);
    }
    engine::AudioState state(int audioId) { return audio_->state(audioId); }
    float volume(int audioId) { return audio_->volume(audioId).value_or(-1); }

    kova::Dialog& dialog() { return window_->dialog; }
    kova::Backlog& backlog() { return window_->backlog; }
    kova::SoundRegistry& sounds() { return window_->sounds; }

    std::vector<std::string> messages;
    double touchClock_ = 100;

private:
    std::unique_ptr<engine::AudioEngine> audio_;
    std::unique_ptr<PlayerWindow> window_;
};

}  // namespace commandtest
