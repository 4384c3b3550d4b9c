/*
 * Reads a file into one JSON object and, unless told to be quiet, logs what went wrong and sets
 * the damaged content aside. readJsonObjectFile loads the bytes, parseJsonObject checks them as
 * UTF-8 and then parses them with a depth limit, and keepUnreadable runs last, when the outcome is
 * known. Parsing itself touches no file, and its failures come back as a status with an empty
 * object.
 */
#include "native/JsonObjectFile.h"

#include "base/AtomicFile.h"
#include "base/Log.h"
#include "base/Utf8.h"
#include "native/StringFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace native {

namespace {

std::optional<size_t> firstBadByte(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        base::DecodedChar c = base::decodeUtf8At(text, i);
        // A genuine U+FFFD in the text decodes to the same code but takes three bytes, so the
        // length of 1 is what marks a bad byte.
        if (c.code == base::kReplacementChar && c.length == 1) return i;
        i += c.length;
    }
    return std::nullopt;
}

std::string troubleText(const JsonObjectRead& read) {
    switch (read.status) {
    case JsonObjectRead::Status::NotUtf8: return "byte " + std::to_string(read.badByte) + " is not UTF-8";
    case JsonObjectRead::Status::NotJson: return "not JSON at byte " + std::to_string(read.badByte);
    case JsonObjectRead::Status::NotObject: return "not a JSON object";
    case JsonObjectRead::Status::Refused: return "not read (" + read.refusal + ")";
    default: return "entries dropped";
    }
}

// Beside the file, before a write can replace it: a copy of the text read, or the file itself
// when it could not be read (a pipe, a device, a huge file is not copied). A folder in the way is
// left where it is: no write can replace it.
void keepUnreadable(const std::string& path, const std::optional<std::string>& text, const JsonObjectRead& read) {
    const std::string copy = path + ".unreadable";
    const std::string what = troubleText(read);
    const char* counts = read.status == JsonObjectRead::Status::Object ? "the rest is read" : "the file counts as empty";
    struct stat st {};
    if (!text && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        base::logf("%s: %s, so the file counts as empty", path.c_str(), what.c_str());
        return;
    }
    std::optional<std::string> err;
    // With the text at hand the original stays in place and a copy is written; without it the file
    // is moved, so nothing remains at path afterwards.
    if (text) {
        err = base::writeFileAtomically(copy, *text);
    } else if (::rename(path.c_str(), copy.c_str()) != 0) {
        err = std::strerror(errno);
    }
    if (err) {
        base::logf("%s: %s, so %s, and it could not be kept: %s", path.c_str(), what.c_str(), counts, err->c_str());
        return;
    }
    base::logf("%s: %s, so %s; its content is kept in %s", path.c_str(), what.c_str(), counts, copy.c_str());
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
    // The parser calls this for each event. Depth counts the containers already open: the file's
    // own object starts at depth 0 and its keys come at depth 1.
    auto cut = [&](int depth, Event event, nlohmann::json& parsed) {
        if (event == Event::key && depth == 1) entry = parsed.get_ref<const std::string&>();
        // A container starting at depth 64 would be the 65th level, so it is the first one turned
        // away; returning false makes the parser discard it.
        if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxJsonDepth) {
            // Several deep branches of one entry are met one after another, so comparing with the
            // last name is enough to list it once.
            if (read.dropped.empty() || read.dropped.back() != entry) read.dropped.push_back(entry);
            return false;
        }
        return true;
    };
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text, cut);
    } catch (const nlohmann::json::exception& e) {
        // A parse error counts from 1 the byte it stopped at; a number out of range does not say.
        auto* parse = dynamic_cast<const nlohmann::json::parse_error*>(&e);
        read.status = JsonObjectRead::Status::NotJson;
        // An error reported at byte 5 becomes offset 4. Without a position, the text's length
        // stands in.
        read.badByte = parse && parse->byte > 0 ? parse->byte - 1 : text.size();
        read.dropped.clear();
        return read;
    }
    if (!j.is_object()) {
        read.status = JsonObjectRead::Status::NotObject;
        read.dropped.clear();
        return read;
    }
    // The callback discards only the container that was too deep; erasing the top-level name also
    // removes the part of the entry built around it.
    for (const auto& name : read.dropped) j.erase(name);
    read.status = JsonObjectRead::Status::Object;
    read.object = std::move(j);
    return read;
}

JsonObjectRead readJsonObjectFile(const std::string& path, Trouble trouble) {
    LoadedFile file = loadFile(path);
    if (file.status == LoadedFile::Status::Missing) return {};
    JsonObjectRead read;
    std::optional<std::string> text;
    if (file.status == LoadedFile::Status::Refused) {
        read.status = JsonObjectRead::Status::Refused;
        read.refusal = std::move(file.reason);
    } else {
        read = parseJsonObject(file.text);
        text = std::move(file.text);
    }
    if (trouble == Trouble::Quiet) return read;
    for (const auto& name : read.dropped)
        base::logf("%s: '%s' dropped: nested deeper than %d levels", path.c_str(), name.c_str(), kMaxJsonDepth);
    // An object that parsed but lost entries is kept too, since writing the object back would lose
    // them for good.
    if (read.status != JsonObjectRead::Status::Object || !read.dropped.empty()) keepUnreadable(path, text, read);
    return read;
}

}  // namespace native
