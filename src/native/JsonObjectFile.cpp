#include "native/JsonObjectFile.h"

#include "base/AtomicFile.h"
#include "base/Log.h"
#include "base/Utf8.h"
#include "native/StringFile.h"

#include <optional>

namespace native {

namespace {

std::optional<size_t> firstBadByte(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        base::DecodedChar c = base::decodeUtf8At(text, i);
        if (c.code == base::kReplacementChar && c.length == 1) return i;
        i += c.length;
    }
    return std::nullopt;
}

void keepUnreadable(const std::string& path, const std::string& text, size_t badByte) {
    const std::string copy = path + ".unreadable";
    if (auto err = base::writeFileAtomically(copy, text)) {
        base::logf("%s: byte %zu is not UTF-8, so the file counts as empty, and it could not be kept: %s",
                   path.c_str(), badByte, err->c_str());
        return;
    }
    base::logf("%s: byte %zu is not UTF-8, so the file counts as empty; its content is kept in %s", path.c_str(),
               badByte, copy.c_str());
}

}  // namespace

JsonObjectRead parseJsonObject(std::string_view text) {
    using Event = nlohmann::json::parse_event_t;
    JsonObjectRead read;
    if (auto bad = firstBadByte(text)) {
        read.status = JsonObjectRead::Status::NotUtf8;
        read.badByte = *bad;
        return read;
    }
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
    if (trouble == Trouble::Quiet) return read;
    if (read.status == JsonObjectRead::Status::NotUtf8) keepUnreadable(path, *text, read.badByte);
    for (const auto& name : read.dropped)
        base::logf("%s: '%s' dropped: nested deeper than %d levels", path.c_str(), name.c_str(), kMaxJsonDepth);
    return read;
}

}  // namespace native
