#pragma once
// The machine's one global table of script variables, with project defaults ("___" + name),
// variable triggers and the argument lookup used by command handlers.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/StringMap.h"
#include "vm/values/Value.h"

namespace vm {

using base::StringMap;

// What a variable trigger runs, and its storable form for saves.
struct TriggerAction {
    std::function<void()> run;
    nlohmann::json stored;
};

class VariableStore {
public:
    // The raw value if set and not false, else the project default, else no value.
    Value get(std::string_view name) const;
    // Runs the name's triggers when the stored raw value changes, then stores (no value removes).
    void set(std::string_view name, Value value);
    // Removes a name without running triggers.
    void eraseRaw(std::string_view name) {
        if (auto it = raw_.find(name); it != raw_.end()) raw_.erase(it);
    }
    // The raw table without defaults or triggers; null when unset.
    const Value* raw(std::string_view name) const;
    size_t size() const { return raw_.size(); }
    template <class F>
    void forEach(F&& f) const {
        for (const auto& [k, v] : raw_) f(k, v);
    }

    // Argument variable "command.argument", else its project default, else the given default.
    Value ARGU(std::string_view command, std::string_view argument, Value fallback) const;

    void registVariableTrigger(const std::string& id, const std::string& variable, TriggerAction action);
    void unregistVariableTrigger(const std::string& id);
    struct TriggerEntry {
        std::string id;
        std::string variable;
        const TriggerAction* action;
    };
    // Every registered trigger in registration order.
    std::vector<TriggerEntry> triggers() const;

    // Machine reset: triggers go; only "$" variables stay unless this is the first reset.
    void reset(bool keepPersistent);

private:
    StringMap<Value> raw_;
    struct TriggerPlace {
        std::string variable;
        std::uint64_t serial = 0;  // registration order
    };
    StringMap<TriggerPlace> triggerVariable_;
    std::uint64_t triggerSerial_ = 0;
    StringMap<std::vector<std::pair<std::string, TriggerAction>>> triggerLists_;
};

inline bool isPersistentName(std::string_view name) { return !name.empty() && name[0] == '$'; }

}  // namespace vm
