#pragma once
// Persistent ("$") variables and settings: "UserDefault.data" read into the machine at each
// run-scene sequence, changes handed to the native persistent store, "UserSettings.data" edits.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "native/PersistentStore.h"
#include "vm/Machine.h"

namespace vm {

class PersistentVariables {
public:
    // store: the process-wide native store that flushes to folder + "/UserDefault.data".
    PersistentVariables(native::PersistentStore& store, std::string writableFolder);

    // Reads "UserDefault.data" into the machine's variables and the store, and installs
    // VarSave and VarFlush on the machine. A file that is not a JSON object counts as empty; an
    // entry nested deeper than native::kMaxJsonDepth is left out (the store reported it).
    void load(Machine& vm);

    void VarSave(const std::string& name, const Value& value);
    void VarFlush();
    // Sets one key of "UserSettings.data", keeping the others; returns an error message on failure.
    std::optional<std::string> SettingSave(const std::string& key, const nlohmann::json& value);

    bool dirty() const { return dirty_; }
    std::string userDefaultPath() const { return folder_ + "/UserDefault.data"; }
    std::string settingsPath() const { return folder_ + "/UserSettings.data"; }

private:
    native::PersistentStore& store_;
    std::string folder_;
    StringMap<Value> lastSaved_;
    bool dirty_ = false;
    Machine* vm_ = nullptr;
};

// The decoded "UserSettings.data", or an empty object when it is missing or not a JSON object;
// an entry nested deeper than native::kMaxJsonDepth is dropped with a printed line.
nlohmann::json loadSettings(const std::string& path);

}  // namespace vm
