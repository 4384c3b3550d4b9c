/*
 * Keeps script variables by name and runs registered actions just before a variable changes. Reads
 * go through layers: the stored entry, then a default under a prefixed name, then the caller's
 * fallback. Triggers sit in two maps that must stay in step, one holding the actions of each
 * variable, the other leading from an id to its variable and serial.
 */
#include "vm/values/VariableStore.h"

#include <algorithm>

namespace vm {

const Value* VariableStore::raw(std::string_view name) const {
    auto it = raw_.find(name);
    return it == raw_.end() ? nullptr : &it->second;
}

Value VariableStore::get(std::string_view name) const {
    // A stored false counts as unset: with x false and ___x 5, the result is 5, and without a
    // default it is nil.
    if (const Value* v = raw(name); v && !v->isFalse()) return *v;
    std::string def;
    def.reserve(name.size() + 3);
    def.append("___").append(name);
    if (const Value* d = raw(def)) return *d;
    return {};
}

void VariableStore::set(std::string_view name, Value value) {
    if (!triggerLists_.empty()) {
        auto lt = triggerLists_.find(name);
        if (lt != triggerLists_.end() && !lt->second.empty()) {
            const Value* old = raw(name);
            // Setting nil on an absent variable is no change; number 1 replaced by text "1" is
            // one.
            bool changed = old ? !(*old == value) : !value.isNil();
            if (changed) {
                std::string key(name);
                // Fixing the count first keeps actions that register more triggers from prolonging
                // the loop without end. The old value is still stored while they run.
                size_t n = lt->second.size();
                for (size_t i = 0; i < n; ++i) {
                    // An action may change the list it runs from; look it up again each time.
                    auto cur = triggerLists_.find(key);
                    if (cur == triggerLists_.end() || i >= cur->second.size()) break;
                    // A copy lets an action unregister its own entry while running.
                    auto run = cur->second[i].second.run;
                    if (run) run();
                }
            }
        }
    }
    if (value.isNil()) {
        auto it = raw_.find(name);
        if (it != raw_.end()) raw_.erase(it);
        return;
    }
    // Looked up only now, since the actions may have added or erased variables.
    auto it = raw_.find(name);
    if (it != raw_.end()) it->second = std::move(value);
    else raw_.emplace(std::string(name), std::move(value));
}

Value VariableStore::ARGU(std::string_view command, std::string_view argument, Value fallback) const {
    std::string name;
    name.reserve(command.size() + argument.size() + 1);
    name.append(command).append(".").append(argument);
    Value v = get(name);
    if (v.isNil() || v.isFalse()) return fallback;
    return v;
}

void VariableStore::registVariableTrigger(const std::string& id, const std::string& variable, TriggerAction action) {
    // Keeps each id unique; registering it again moves it to the end with a new serial.
    unregistVariableTrigger(id);
    triggerVariable_[id] = TriggerPlace{variable, ++triggerSerial_};
    triggerLists_[variable].emplace_back(id, std::move(action));
}

void VariableStore::unregistVariableTrigger(const std::string& id) {
    auto it = triggerVariable_.find(id);
    if (it == triggerVariable_.end()) return;
    auto lt = triggerLists_.find(it->second.variable);
    if (lt != triggerLists_.end()) {
        auto& list = lt->second;
        for (auto e = list.begin(); e != list.end(); ++e) {
            if (e->first == id) {
                list.erase(e);
                break;
            }
        }
        // Dropping empty lists lets set skip the trigger lookup once none remain.
        if (list.empty()) triggerLists_.erase(lt);
    }
    triggerVariable_.erase(it);
}

// The entries point at actions inside triggerLists_, so use them before triggers are changed.
// Sorting by serial restores registration order across variables.
std::vector<VariableStore::TriggerEntry> VariableStore::triggers() const {
    std::vector<std::pair<std::uint64_t, TriggerEntry>> placed;
    for (const auto& [var, list] : triggerLists_)
        for (const auto& [id, action] : list) placed.push_back({triggerVariable_.at(id).serial, {id, var, &action}});
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TriggerEntry> out;
    out.reserve(placed.size());
    for (auto& p : placed) out.push_back(std::move(p.second));
    return out;
}

// Triggers go even when persistent variables stay, and clearing them first means that no action
// runs for the erased values.
void VariableStore::reset(bool keepPersistent) {
    triggerVariable_.clear();
    triggerLists_.clear();
    if (!keepPersistent) {
        raw_.clear();
        return;
    }
    for (auto it = raw_.begin(); it != raw_.end();) {
        if (isPersistentName(it->first)) ++it;
        else it = raw_.erase(it);
    }
}

}  // namespace vm
