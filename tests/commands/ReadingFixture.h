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
#include "api/Backlog.h"
#include "api/Dialog.h"
#include "api/DialogConfig.h"
#include "api/Label.h"
#include "api/SoundRegistry.h"
#include "api/TouchManager.h"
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
        backlog_ = std::make_unique<kova::Backlog>(api());
        sounds_ = std::make_unique<kova::SoundRegistry>(api());
        dialog_ = std::make_unique<kova::Dialog>(api(), *backlog_, *sounds_);
    }
    commands::CommandLibrary::Services services() override {
        commands::CommandLibrary::Services s;
        s.dialog = dialog_.get();
        s.backlog = backlog_.get();
        s.sounds = sounds_.get();
        s.title = "테스트";
        s.messageBox = [this](const std::string& text, const std::string& title) {
            messages.push_back("[" + title + "] " + text);
        };
        s.SetConfig = [this](const std::string& id, const nlohmann::json& record) {
            auto config = kova::DialogConfig::fromJson(record);
            ASSERT_TRUE(std::holds_alternative<kova::DialogConfig>(config)) << id;
            dialog_->SetConfig(id, std::make_shared<kova::DialogConfig>(std::get<kova::DialogConfig>(config)));
        };
        s.UseConfig = [this](const std::string& id) { dialog_->UseConfig(id); };
        return s;
    }
    void SetUp() override {
        CommandTest::SetUp();
        dialog_->install(vm());
    }
    void TearDown() override {
        dialog_.reset();
        sounds_.reset();
        backlog_.reset();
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
        for (const auto& l : dialog_->allwords) out += l.label->text;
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

    kova::Dialog& dialog() { return *dialog_; }
    kova::Backlog& backlog() { return *backlog_; }
    kova::SoundRegistry& sounds() { return *sounds_; }

    std::vector<std::string> messages;
    double touchClock_ = 100;

private:
    std::unique_ptr<engine::AudioEngine> audio_;
    std::unique_ptr<kova::Backlog> backlog_;
    std::unique_ptr<kova::SoundRegistry> sounds_;
    std::unique_ptr<kova::Dialog> dialog_;
};

}  // namespace commandtest
