#pragma once
// The engine's command library: loaded once per process, initialised at every run-scene sequence
// and after every load of a save slot.
//
//   CommandLibrary library(machine, api, services);
//   library.load();   // first run-scene sequence only
//   library.init();   // after the display is cleared, before "libdef.hbx" is opened
//
// The library keeps its context (and with it its module state) for its whole life; its handlers and
// timers refer to it, so it must outlive the machine's handler registry and the Api's timers, or be
// replaced by another library's registrations first.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/CommandContext.h"
#include "commands/device/WebRequests.h"

namespace vm {
class Machine;
}

namespace engine {
class Browser;
}

namespace kova {
class Api;
class Backlog;
class Dialog;
class SoundRegistry;
}

namespace commands {

class DeviceBridge;

class CommandLibrary {
public:
    // What the start-up hands over; each may stay empty.
    struct Services {
        std::string writable;
        // The export marker is present: an exported build, which reads only packaged files.
        bool exported = false;
        // vm::PersistentVariables::SettingSave of the writable folder ("전체화면전환").
        std::function<std::optional<std::string>(const std::string& key, const nlohmann::json& value)> SettingSave;
        // The seed of the random source (--seed); none: the wall clock in whole seconds.
        std::optional<std::uint64_t> seed;
        // The text window's SetConfig and UseConfig, which the initialisation calls.
        std::function<void(const std::string& id, const nlohmann::json& config)> SetConfig;
        std::function<void(const std::string& id)> UseConfig;
        // The player's text window, backlog and sound registry, handed to the handlers.
        kova::Dialog* dialog = nullptr;
        kova::Backlog* backlog = nullptr;
        kova::SoundRegistry* sounds = nullptr;
        std::function<double()> gameTime;
        // The window title and the platform's message box (empty: messages are printed).
        std::string title;
        std::function<void(const std::string& text, const std::string& title)> messageBox;
        // The device side; none: the desktop bridge (not Android, every call refused).
        std::shared_ptr<DeviceBridge> device;
        // The browser opener of "브라우저"; none: one that prints the address.
        std::shared_ptr<engine::Browser> browser;
        WebLimits webLimits;
        // A replacement library's interface-layer z orders, and the command the image handler reads.
        InterfaceLayers interfaceLayers;
        std::string imageCommand = "이미지";
        // The configuration "독백" and "대화" take when their 대사창 names none, with a printed
        // line; empty: such a line fails.
        std::string fallbackDialogConfig;
        // Save slots: the content version and the main scene (CommandContext).
        SlotVersion contentVersion;
        std::function<void()> runMainScene;
    };

    CommandLibrary(vm::Machine& vm, kova::Api& api, Services services);
    // Hands the services to a context (the browser and device bridge made when none is given).
    static void applyServices(CommandContext& ctx, const Services& services);
    CommandLibrary(vm::Machine& vm, kova::Api& api);
    CommandLibrary(const CommandLibrary&) = delete;
    CommandLibrary& operator=(const CommandLibrary&) = delete;

    // The load sequence, in order: the Api's random source seeded; the platform id; the project
    // module "module/Animation" opened when the file manifest lists it and no library opened it
    // before (a missing entry or a failing module says nothing); every handler of the command
    // table defined and the library's callback kinds added. A second call does nothing.
    void load();
    // The library initialisation, in order: XVM of the Api set to the machine; the text-window
    // records "독백" and "대화" stored (SetConfig), replacing earlier ones; "대화" selected
    // (UseConfig); a new Scene made, which replaces the running one. A pending device wait ends
    // here (a load or a new run has no thread waiting).
    void init();
    bool loaded() const { return loaded_; }

    CommandContext& context() { return ctx_; }
    const Services& services() const { return services_; }
    // The module state begun afresh (a replacement library starting over).
    void resetState() { ctx_.state = LibraryState{}; }

private:
    Services services_;
    CommandContext ctx_;
    bool loaded_ = false;
};

// The two default text-window records for a design size, in the order the initialisation stores
// them: "독백", then "대화". Fields left out are absent, so the window's own defaults apply.
std::vector<std::pair<std::string, nlohmann::json>> defaultDialogConfigs(int winWidth, int winHeight);

}  // namespace commands
