#pragma once
// The persistent-variable store: pairs recorded in memory, made durable by SAVEVAR_FLUSH as one
// JSON object in "UserDefault.data" (numbers as numbers, texts as strings, names as keys: see JsonText.h).
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace native {

class PersistentStore {
public:
    // path: the file the store flushes to; pairs already in the file are kept.
    explicit PersistentStore(std::string path);

    void SAVEVAR_SET_NUMBER(const std::string& name, double value);
    void SAVEVAR_SET_STRING(const std::string& name, const std::string& value);
    void SAVEVAR_SET_BOOL(const std::string& name, bool value);
    void SAVEVAR_REMOVE(const std::string& name);
    // Writes every recorded pair; returns an error message on failure.
    std::optional<std::string> SAVEVAR_FLUSH();

    bool contains(const std::string& name) const;
    const std::string& path() const { return path_; }
    // The object the flush writes: keys are names in the form of nameToKey.
    const nlohmann::json& pairs() const { return pairs_; }

private:
    std::string path_;
    nlohmann::json pairs_ = nlohmann::json::object();
};

}  // namespace native
