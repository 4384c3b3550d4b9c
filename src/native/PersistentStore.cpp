#include "native/PersistentStore.h"

#include "native/JsonObjectFile.h"
#include "native/JsonText.h"
#include "native/StringFile.h"

namespace native {

PersistentStore::PersistentStore(std::string path) : path_(std::move(path)) {
    pairs_ = readJsonObjectFile(path_).object;
}

void PersistentStore::SAVEVAR_SET_NUMBER(const std::string& name, double value) { pairs_[name] = numberToJson(value); }
void PersistentStore::SAVEVAR_SET_STRING(const std::string& name, const std::string& value) {
    pairs_[name] = textToJson(value);
}
void PersistentStore::SAVEVAR_SET_BOOL(const std::string& name, bool value) { pairs_[name] = value; }
void PersistentStore::SAVEVAR_REMOVE(const std::string& name) { pairs_.erase(name); }

std::optional<std::string> PersistentStore::SAVEVAR_FLUSH() { return FILE_SaveString(path_, pairs_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)); }

}  // namespace native
