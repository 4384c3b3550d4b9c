/*
 * Holds named values in one JSON object in memory, filled from the file at construction and
 * written back whole by the flush. Setting, removing and looking up all turn the name into its key
 * with nameToKey, so they meet on the same entry. A change not yet flushed is lost with the
 * object.
 */
#include "native/PersistentStore.h"

#include "native/JsonObjectFile.h"
#include "native/JsonText.h"
#include "native/StringFile.h"

namespace native {

PersistentStore::PersistentStore(std::string path) : path_(std::move(path)) {
    // Keys as nameToKey writes them, so that a name set later replaces its entry from the file.
    JsonObjectRead read = readJsonObjectFile(path_);
    for (auto& [key, value] : read.object.items()) pairs_[nameToKey(nameFromKey(key))] = std::move(value);
}

void PersistentStore::SAVEVAR_SET_NUMBER(const std::string& name, double value) {
    pairs_[nameToKey(name)] = numberToJson(value);
}
void PersistentStore::SAVEVAR_SET_STRING(const std::string& name, const std::string& value) {
    pairs_[nameToKey(name)] = textToJson(value);
}
void PersistentStore::SAVEVAR_SET_BOOL(const std::string& name, bool value) { pairs_[nameToKey(name)] = value; }
void PersistentStore::SAVEVAR_REMOVE(const std::string& name) { pairs_.erase(nameToKey(name)); }
bool PersistentStore::contains(const std::string& name) const { return pairs_.contains(nameToKey(name)); }

// The replace handler substitutes U+FFFD for invalid UTF-8, where the default one would throw and
// nothing would be written.
std::optional<std::string> PersistentStore::SAVEVAR_FLUSH() { return FILE_SaveString(path_, pairs_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)); }

}  // namespace native
