/*
 * Works out which files of the tool's JSON list have to be sent. The constructor parses the list,
 * refuses unsuitable paths and keeps the rest as entries. step() walks the entries: openEntry()
 * either decides one at once or opens its file, which is then read and hashed in pieces within the
 * budget. The position, the open file and the running hash stay in the object between calls, so
 * each step goes on where the last one stopped.
 */
#include "boot/toollink/ToolLinkDigestList.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include <nlohmann/json.hpp>

#include "boot/toollink/ToolLinkLog.h"
#include "boot/toollink/ToolLinkPaths.h"

namespace boot {

DigestListCheck::DigestListCheck(std::string root, std::string_view payload) : root_(std::move(root)) {
    // The false turns exceptions off: malformed JSON gives a discarded value, which fails
    // is_object() just as an array does.
    nlohmann::json list = nlohmann::json::parse(payload, nullptr, false);
    if (!list.is_object()) {
        problem_ = "file list is not a JSON object";
        outcome_ = Outcome::done;
        return;
    }
    std::set<std::string> seen;
    for (auto it = list.begin(); it != list.end(); ++it) {
        std::string reason;
        auto components = toolPathComponents(it.key(), ToolPathKind::file, reason);
        if (!components) {
            refused_.push_back(reason + ": " + printable(it.key()));
            continue;
        }
        Entry e;
        for (const std::string& c : *components) e.path += (e.path.empty() ? "" : "/") + c;
        // Keys that come to the same joined path are kept once, with the digest of the first one
        // met.
        if (!seen.insert(e.path).second) continue;
        e.components = std::move(*components);
        if (it.value().is_string()) e.digest = it.value().get<std::string>();
        entries_.push_back(std::move(e));
    }
    buffer_.resize(256 << 10);
}

DigestListCheck::~DigestListCheck() = default;

// Opens the next entry's file, or decides the entry at once.
void DigestListCheck::openEntry() {
    const Entry& e = entries_[next_];
    OpenedInside f = openFileInside(root_, e.components);
    if (f.status == OpenStatus::symlink) {
        refused_.push_back("symbolic link on the way: " + printable(e.path));
        ++next_;
        return;
    }
    // An opened file leaves next_ where it is, because step() still needs the entry's digest;
    // next_ moves on only when an entry is decided.
    if (f.status == OpenStatus::opened && !e.digest.empty()) {
        file_ = std::move(f.fd);
        digest_ = std::make_unique<FileDigest>();
        return;
    }
    needed_.push_back(e.path);  // missing, unreadable, or compared with nothing
    ++next_;
}

size_t DigestListCheck::step(size_t budget) {
    constexpr size_t kOpenCost = 4096;  // so that a pass over many small files ends too
    size_t used = 0;
    while (outcome_ == Outcome::checking && used < budget) {
        if (!file_) {
            if (next_ == entries_.size()) {
                outcome_ = Outcome::done;
                break;
            }
            used += kOpenCost;
            openEntry();
            continue;
        }
        // The loop condition keeps budget - used above 0, so a read that gives 0 means the end of
        // the file and not an empty request.
        size_t want = std::min(buffer_.size(), budget - used);
        ssize_t n = ::read(file_.get(), buffer_.data(), want);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) {
            digest_->update(buffer_.data(), static_cast<size_t>(n));
            used += static_cast<size_t>(n);
            continue;
        }
        const Entry& e = entries_[next_];
        // A file that fails while being read is asked for, like one whose digest differs.
        if (n < 0 || digest_->finish() != e.digest) needed_.push_back(e.path);
        file_.reset();
        digest_.reset();
        ++next_;
    }
    return used;
}

}  // namespace boot
