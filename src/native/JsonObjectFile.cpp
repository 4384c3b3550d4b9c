#include "native/JsonObjectFile.h"

#include "base/Log.h"
#include "native/StringFile.h"

namespace native {

JsonObjectRead parseJsonObject(std::string_view text) {
    using Event = nlohmann::json::parse_event_t;
    JsonObjectRead read;
    std::string entry;  // the top-level name being read
    auto cut = [&](int depth, Event event, nlohmann::json& parsed) {
        if (event == Event::key && depth == 1) entry = parsed.get_ref<const std::string&>();
        if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxJsonDepth) {
            if (read.dropped.empty() || read.dropped.back() != entry) read.dropped.push_back(entry);
            return false;
        }
        return true;
    };
    nlohmann::json j = nlohmann::json::parse(text, cut, false);
    if (j.is_discarded()) {
        read.status = JsonObjectRead::Status::NotJson;
        read.dropped.clear();
        return read;
    }
    if (!j.is_object()) {
        read.status = JsonObjectRead::Status::NotObject;
        read.dropped.clear();
        return read;
    }
    for (const auto& name : read.dropped) j.erase(name);
    read.status = JsonObjectRead::Status::Object;
    read.object = std::move(j);
    return read;
}

JsonObjectRead readJsonObjectFile(const std::string& path, Trouble trouble) {
    auto text = FILE_LoadString(path);
    if (!text) return {};
    JsonObjectRead read = parseJsonObject(*text);
    if (trouble == Trouble::Report)
        for (const auto& name : read.dropped)
            base::logf("%s: '%s' dropped: nested deeper than %d levels", path.c_str(), name.c_str(), kMaxJsonDepth);
    return read;
}

}  // namespace native
