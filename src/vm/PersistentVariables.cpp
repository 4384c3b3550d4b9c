#include "vm/PersistentVariables.h"

#include "native/JsonObjectFile.h"
#include "native/JsonText.h"
#include "native/StringFile.h"
#include "vm/values/ValueJson.h"

namespace vm {

PersistentVariables::PersistentVariables(native::PersistentStore& store, std::string writableFolder)
    : store_(store), folder_(std::move(writableFolder)) {}

void PersistentVariables::load(Machine& vm) {
    vm_ = &vm;
    lastSaved_.clear();
    dirty_ = false;
    // The store read the same file when it was made and reported what it dropped.
    auto read = native::readJsonObjectFile(userDefaultPath(), native::Trouble::Quiet);
    if (read.status == native::JsonObjectRead::Status::NotObject)
        vm.print("UserDefault.data does not hold a JSON object; persistent variables start empty");
    for (const auto& [key, stored] : read.object.items()) {
        const std::string name = native::nameFromKey(key);
        auto v = valueFromJson(stored);
        if (!v || v->isNil()) {
            vm.print("UserDefault.data: skipping '" + name + "', which is not a number, text or boolean");
            continue;
        }
        vm.vars().set(name, *v);
        if (v->isNumber()) store_.SAVEVAR_SET_NUMBER(name, v->number());
        else if (v->isBool()) store_.SAVEVAR_SET_BOOL(name, v->boolean());
        else store_.SAVEVAR_SET_STRING(name, v->text());
        lastSaved_[name] = std::move(*v);
    }
    vm.hooks.VarSave = [this](const std::string& name, const Value& value) { VarSave(name, value); };
    vm.hooks.VarFlush = [this] { VarFlush(); };
}

void PersistentVariables::VarSave(const std::string& name, const Value& value) {
    auto it = lastSaved_.find(name);
    // No value is already saved only when the store does not hold the name either: a value
    // recorded before the last load and not flushed since is still there.
    if (it != lastSaved_.end() ? it->second == value : value.isNil() && !store_.contains(name)) return;
    switch (value.kind()) {
    case Value::Kind::Number: store_.SAVEVAR_SET_NUMBER(name, value.number()); break;
    case Value::Kind::Text: store_.SAVEVAR_SET_STRING(name, value.text()); break;
    case Value::Kind::Bool: store_.SAVEVAR_SET_BOOL(name, value.boolean()); break;
    case Value::Kind::Nil: store_.SAVEVAR_REMOVE(name); break;
    }
    if (value.isNil()) lastSaved_.erase(name);
    else lastSaved_[name] = value;
    dirty_ = true;
}

void PersistentVariables::VarFlush() {
    if (!dirty_) return;
    if (auto err = store_.SAVEVAR_FLUSH()) {
        // Stay dirty so that the next flush tries again.
        if (vm_) vm_->print("persistent variables not saved: " + *err);
        return;
    }
    dirty_ = false;
}

nlohmann::json loadSettings(const std::string& path) { return native::readJsonObjectFile(path).object; }

std::optional<std::string> PersistentVariables::SettingSave(const std::string& key, const nlohmann::json& value) {
    nlohmann::json j = loadSettings(settingsPath());
    j[key] = value;
    return native::FILE_SaveString(settingsPath(), j.dump(2));
}

}  // namespace vm
