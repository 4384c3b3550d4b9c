#pragma once
// What every handler of one command library reaches: the machine, the display API, the library's
// module state and what the start-up hands over. Handlers and the callbacks they install hold the
// context by reference, so it outlives them (the player keeps its library for the whole process).
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/StringMap.h"
#include "commands/SlotWaits.h"
#include "vm/Thread.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace vm {
class Machine;
}

namespace kova {
class Api;
class Backlog;
class Dialog;
class SoundRegistry;
}

namespace commands {

enum class PlatformId { Windows, MacOS, Android, IOS, Other };

constexpr PlatformId currentPlatform() {
#if defined(__ANDROID__)
    return PlatformId::Android;
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
    return PlatformId::IOS;
#else
    return PlatformId::MacOS;
#endif
#elif defined(_WIN32)
    return PlatformId::Windows;
#else
    return PlatformId::Other;
#endif
}

// The state private to one library. A replacement library starts with its own, empty one.
struct LibraryState {
    base::StringMap<nlohmann::json> sheetCache;  // "엑셀": full path of a sheet document -> its content
    std::optional<vm::ThreadRef> deviceWait;     // the thread waiting for the device side's answer
};

struct CommandContext {
    CommandContext(vm::Machine& machine, kova::Api& displayApi) : vm(machine), api(displayApi) {}
    CommandContext(const CommandContext&) = delete;
    CommandContext& operator=(const CommandContext&) = delete;

    vm::Machine& vm;
    kova::Api& api;
    LibraryState state;
    PlatformId platform = currentPlatform();
    std::string writable;  // the writable folder
    bool exported = false;  // the export marker is present (an exported build)
    // Sets one key of "UserSettings.data" and keeps the others (vm::PersistentVariables::SettingSave);
    // gives an error message on failure. Empty: there is no settings file, and commands that write
    // one fail with a message.
    std::function<std::optional<std::string>(const std::string& key, const nlohmann::json& value)> SettingSave;
    // The text window, the backlog and the sound registry of the player; null where a host has none
    // (commands that need one fail with a message).
    kova::Dialog* dialog = nullptr;
    kova::Backlog* backlog = nullptr;
    kova::SoundRegistry* sounds = nullptr;
    // Seconds of game time since the start; empty: the Api's wall clock.
    std::function<double()> gameTime;

    // Save slots.
    SlotWaits waits;               // the holders of threads outside the machine
    std::string contentVersion;    // a digest of the packaged modules; slots of another build are refused
    // A modal message (printed when headless); empty: the message is printed on the console.
    std::function<void(const std::string& text, const std::string& title)> messageBox;
    // Runs the game's main scene again after a load failed past its teardown; empty: printed only.
    std::function<void()> runMainScene;
    // The library's initialisation (CommandLibrary::init), which a load runs after its clear.
    std::function<void()> initLibrary;
    // Test-only: the slot writer stops after this many files, as a crash would.
    std::optional<int> slotWriteStopAfter;
};

}  // namespace commands
