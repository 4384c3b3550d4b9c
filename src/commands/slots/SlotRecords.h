#pragma once
// A save slot in memory: the files the writer makes from the running game (captureSlot), and the
// whole slot read back and checked (readSlot) before a load tears anything down (restoreSlot).
//
// Files of a slot (docs/save-slots.md): "screenshot.png", "loops", "fns" + k, "vtg" + k,
// "hxvm_state", "info", "dialog", "tu"/"td"/"tm" + i, "exit" + i + "." + j, "t" + k, "k" + k,
// "tg" + k, "p". Every text goes through native::textToJson and every value through vm::valueToJson,
// so any byte string survives.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/HandlerKinds.h"
#include "api/media/SoundRegistry.h"
#include "api/textwindow/Backlog.h"
#include "api/textwindow/Dialog.h"
#include "api/textwindow/DialogConfig.h"
#include "commands/slots/SlotFolder.h"
#include "vm/VmState.h"
#include "vm/values/Value.h"

namespace commands {

struct CommandContext;

// Limits on what a slot may hold: it is outside input.
inline constexpr std::size_t kSlotFileLimit = 64u << 20;  // bytes of one file
inline constexpr int kSlotDepthLimit = 64;               // nesting of one JSON text
inline constexpr std::size_t kSlotCountLimit = 100000;   // entries of one list

struct SlotInfo {
    nlohmann::json name = "";  // "저장제목" as given: a text or a number
    std::string date;          // "%Y-%m-%d %X", local time
    double time = 0;           // seconds since the epoch
    std::string version;       // the content version of the build that wrote it
};

// The files of a slot made from the running game, in writing order, without the screenshot.
// Fails (a message) only when a record cannot be written as JSON.
std::variant<std::vector<SlotFile>, std::string> captureSlot(CommandContext& ctx, const vm::Value& title);

struct SlotNode {
    nlohmann::json record;
    std::optional<kova::HandlerDescriptor> up, down, miss;
    std::vector<std::pair<std::string, kova::HandlerDescriptor>> exits;  // event name, callback
    std::optional<int> callstack;  // the waiting thread's 1-based position in the slot's threads
};

struct SlotTimer {
    kova::TimerRecord record;
    kova::HandlerDescriptor callback;
};

struct SlotKeyHook {
    std::string id;
    vm::Value arg;
    std::optional<vm::Value> stop;
    kova::HandlerDescriptor callback;
};

struct SlotGesture {
    std::string id;
    std::optional<vm::Value> stop;
    kova::HandlerDescriptor callback;
};

struct SlotShader {
    std::string id, vsh, fsh;
    std::vector<std::pair<std::string, vm::Value>> uniforms;
    std::optional<std::string> bind;
};

struct SlotDialog {
    std::optional<std::string> name;
    std::optional<std::string> window;
    std::vector<std::pair<std::string, kova::DialogConfig>> configs;
    std::vector<kova::ShowingEntry> showing;
    std::optional<int> callstack, frameStopCallstack;  // positions in the slot's threads; -1: ended
};

struct ReadSlot {
    SlotInfo info;
    vm::CheckedState machine;
    nlohmann::json waits = nlohmann::json::object();  // holder name -> stored form
    SlotDialog dialog;
    std::vector<SlotNode> nodes;  // in attaching order: parents first, siblings by drawOrder
    std::vector<SlotTimer> timers;
    std::vector<SlotKeyHook> keys;
    std::vector<SlotGesture> gestures;
    std::vector<SlotShader> shaders;
    std::vector<kova::SoundRecord> sounds;
    std::optional<kova::BgmRecord> bgm;
    std::optional<bool> skipAllowed;
    std::optional<kova::BacklogConfig> backlog;
};

// Both readers first wait for the slot writes still on their way, and open the slot's folder and
// files without following links (kova::StoreFolder): a link is a file that cannot be read.

// Reads every file the slot's records name, once, and checks all of it, the content version
// included; nothing of the running game is changed. A message naming the first fault otherwise.
std::variant<std::shared_ptr<ReadSlot>, std::string> readSlot(CommandContext& ctx, const std::string& name);

struct SlotFault {
    std::string what;
    bool absent = false;  // there is no slot folder: an empty slot rather than a broken one
};
// Only "info", of whatever version: the slot exists.
std::variant<SlotInfo, SlotFault> readSlotInfo(CommandContext& ctx, const std::string& name);

// The restore of a read slot onto a cleared display and a reset machine, threads last. A message
// when a part could not be rebuilt (what was rebuilt before it stays).
std::optional<std::string> restoreSlot(CommandContext& ctx, ReadSlot& slot);

// A JSON text parsed with the depth limit; a message when it is not JSON or nests too deeply.
std::variant<nlohmann::json, std::string> parseSlotJson(const std::string& text);

}  // namespace commands
