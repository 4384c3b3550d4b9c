#pragma once
// The command library as the start-up sees it: loaded once per process, initialised at every
// run-scene sequence. The player's is the engine's command library (PlayerCommands.h); a player
// built without one gets the trial library, which says so on the console and registers the script
// machine's trial commands (HBX_PRINT, HBX_SLEEP, HBX_WAIT_UNTIL, HBX_RETURN; docs/vm-driver.md).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "vm/values/VariableStore.h"

namespace kova {
class Api;
class Backlog;
class SoundRegistry;
}  // namespace kova
namespace vm {
class Machine;
class PersistentVariables;
}  // namespace vm

namespace boot {

class TextWindow;
struct PlayerGlobals;

// What the player hands the library; everything outlives the library.
struct LibraryContext {
    kova::Api& api;
    vm::Machine& machine;
    kova::Backlog& backlog;
    kova::SoundRegistry& sounds;
    TextWindow& textWindow;
    vm::PersistentVariables& persistent;  // SettingSave
    const PlayerGlobals& globals;
    std::optional<std::uint64_t> seed;  // --seed: random numbers repeat
    std::function<double()> gameTime;   // seconds since the start
    std::string writable;               // the writable folder, ending with "/"
    // A modal message box over the window (printed when headless).
    std::function<void(const std::string& text, const std::string& title)> messageBox = {};
    bool headless = false;              // the browser prints the address instead of opening it
    // Headless: told every address the browser was handed and took (for the dump).
    std::function<void(const std::string& url)> browserOpened = {};
    // Save slots: the packaged modules' digest (asked for at the first save, load or check, as it
    // reads every module), and the main scene run again after a load that failed past its teardown.
    std::function<std::string()> contentVersion = {};
    std::function<void()> runMainScene = {};
};

class CommandLibrary {
public:
    virtual ~CommandLibrary() = default;
    virtual std::string name() const = 0;
    // Once per process, at the first run-scene sequence: its handlers into the machine's registry.
    // A failure throws; the run-scene sequence reports it.
    virtual void load(LibraryContext& context) = 0;
    // At every run-scene sequence: the default text-window configurations and the first scene.
    virtual void init(LibraryContext& context) = 0;
    // A module that declares a library was opened (first: once per process per library).
    virtual void openLibrary(LibraryContext&, const std::string& library, bool first) {
        (void)library;
        (void)first;
    }
    // A variable trigger's action from its stored form (a restored save).
    virtual std::optional<vm::TriggerAction> makeTriggerAction(const nlohmann::json&) { return std::nullopt; }
};

// announce: say on the console that the trial commands stand in for the command library.
std::unique_ptr<CommandLibrary> makeTrialCommandLibrary(bool announce = true);

}  // namespace boot
