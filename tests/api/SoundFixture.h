#pragma once
// The API fixture with a real audio engine on the dummy device, a sound registry, and sounds made
// at test time under packaged names listed in the file manifest.
#include <filesystem>
#include <memory>
#include <string>

#include "ApiFixture.h"
#include "api/media/SoundRegistry.h"
#include "engine/media/AudioEngine.h"
#include "engine/media/TestMedia.h"

namespace apitest {

class SoundTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        audio_ = std::make_unique<engine::AudioEngine>(8);
        ASSERT_TRUE(audio_->isOpen());
        api_ = std::make_unique<kova::Api>(
            kova::Platform{*director_, scheduler_, *files_, [this] { return clock_; }, nullptr, audio_.get()});
        sounds_ = std::make_unique<kova::SoundRegistry>(api());
    }
    void TearDown() override {
        sounds_.reset();
        ApiTest::TearDown();
        audio_.reset();
    }

    // A tone of the given loudness under "sound/<packaged>" in a folder, listed as "sound/<name>".
    void addSound(const std::string& name, const std::string& packaged, double seconds = 2.0, double amplitude = 0.5) {
        listOnly(name, packaged);
        testing_support::writeToneWav(write(root_.root(), packaged), seconds, amplitude);
    }
    void listOnly(const std::string& name, const std::string& packaged) {
        api().FILES.set("sound/" + name, "sound/" + packaged);
    }
    // Creates the folders of "sound/<packaged>" below the folder; the file's path.
    static std::string write(const std::filesystem::path& folder, const std::string& packaged) {
        const auto path = folder / "sound" / packaged;
        std::filesystem::create_directories(path.parent_path());
        return path.string();
    }

    engine::AudioState state(int audioId) { return audio_->state(audioId); }
    std::shared_ptr<kova::SoundRecord> record(const std::string& id) { return sounds_->Sounds.find(id); }

    std::unique_ptr<engine::AudioEngine> audio_;
    std::unique_ptr<kova::SoundRegistry> sounds_;
};

}  // namespace apitest
