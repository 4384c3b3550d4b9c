#pragma once
// The player's text window with its backlog and sound registry over one display API, and the
// services that hand them to the command library. The window goes before the registry and the
// backlog it writes into.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "api/media/SoundRegistry.h"
#include "api/textwindow/Backlog.h"
#include "api/textwindow/Dialog.h"
#include "api/textwindow/DialogConfig.h"
#include "commands/Library.h"

namespace commandtest {

struct PlayerWindow {
    explicit PlayerWindow(kova::Api& api) : backlog(api), sounds(api), dialog(api, backlog, sounds) {}
    PlayerWindow(const PlayerWindow&) = delete;
    PlayerWindow& operator=(const PlayerWindow&) = delete;

    // The window, the backlog and the registry in the services.
    void handTo(commands::CommandLibrary::Services& s) {
        s.dialog = &dialog;
        s.backlog = &backlog;
        s.sounds = &sounds;
    }
    // SetConfig and UseConfig on this window, as the player gives them; a record the window
    // cannot read fails the test.
    void handConfigsTo(commands::CommandLibrary::Services& s) {
        s.SetConfig = [this](const std::string& id, const nlohmann::json& record) {
            auto config = kova::DialogConfig::fromJson(record);
            ASSERT_TRUE(std::holds_alternative<kova::DialogConfig>(config)) << id;
            dialog.SetConfig(id, std::make_shared<kova::DialogConfig>(std::get<kova::DialogConfig>(std::move(config))));
        };
        s.UseConfig = [this](const std::string& id) { dialog.UseConfig(id); };
    }

    kova::Backlog backlog;
    kova::SoundRegistry sounds;
    kova::Dialog dialog;
};

}  // namespace commandtest
