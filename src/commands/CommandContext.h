#pragma once
// What every handler of one command library reaches: the machine, the display API, the library's
// module state and what the start-up hands over. Handlers and the callbacks they install hold the
// context by reference, so it outlives them (the player keeps its library for the whole process).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/StringMap.h"
#include "commands/InterfaceLayers.h"
#include "commands/reading/TextSplitter.h"
#include "commands/device/WebRequests.h"
#include "commands/slots/SlotOutcomes.h"
#include "commands/slots/SlotVersion.h"
#include "commands/SlotWaits.h"
#include "vm/Thread.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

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
class Node;
class SoundRegistry;
}

namespace commands {

class DeviceBridge;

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
    std::optional<vm::ThreadRef> deviceWait;     // the thread "확장파일다운로드" paused, until its resume
    std::optional<std::string> vungleCallback;   // the macro "벙글광고표기" left for the end of the ad
    std::vector<vm::ThreadRef> webWaits;         // threads waiting in "인터넷연결", oldest first
    std::vector<vm::ThreadRef> transitionWaits;  // threads "전환" paused, until its first tick resumes them
    TextSplitter splitter;                       // "독백", "대화": its tag flag lasts across calls
    // The click wait of "클릭대기" in progress: its node and the thread it holds.
    struct ClickWait {
        std::weak_ptr<kova::Node> node;
        vm::ThreadRef thread;
    };
    std::optional<ClickWait> clickWait;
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
    // The z order of each command's interface layer.
    InterfaceLayers interfaceLayers;
    // The command whose argument variables the image handler reads: "이미지", or the game's
    // "이미지수정" (HBX_IMAGEedit).
    std::string imageCommand = "이미지";
    // The configuration a dialogue line takes when its 대사창 names none (empty: the line fails).
    std::string fallbackDialogConfig;
    // The window title, and a modal message box with it (empty: the message is printed).
    std::string title;
    std::function<void(const std::string& text, const std::string& title)> messageBox;
    // The device side (never null; the desktop bridge unless the host gives one), the browser
    // opener (never null) and the library's web requests, made at the first one.
    std::shared_ptr<DeviceBridge> device;
    std::shared_ptr<engine::Browser> browser;
    WebLimits webLimits;
    std::unique_ptr<WebRequests> web;
    ~CommandContext();

    // Save slots.
    SlotWaits waits;               // the holders of threads outside the machine
    SlotOutcomes slotOutcomes;     // the saves on their way and the broken slots already printed
    SlotVersion contentVersion;    // a digest of the packaged modules; slots of another build are refused
    // Runs the game's main scene again after a load failed past its teardown; empty: printed only.
    std::function<void()> runMainScene;
    // The library's initialisation (CommandLibrary::init), which a load runs after its clear.
    std::function<void()> initLibrary;
    // Test-only: the slot writer stops after this many files, as a crash would.
    std::optional<int> slotWriteStopAfter;
    // Expires with the context: a slot write finishing later prints through it only while it lives.
    std::shared_ptr<void> alive = std::make_shared<int>(0);
};

}  // namespace commands
