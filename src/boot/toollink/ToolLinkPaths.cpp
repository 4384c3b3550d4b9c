/*
 * Turns a path named by the tool into checked components and opens them below a root folder. The
 * text is judged first, by toolPathComponents or, for a single name, isPlainFileName; the walk
 * then opens one component at a time from the descriptor of its parent, so the system never
 * resolves more than one name below the root in a step. Callers go on with the descriptor they
 * get, which stays on the same folder or file even if the path is changed meanwhile.
 */
#include "boot/toollink/ToolLinkPaths.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace boot {

namespace {

bool isDriveLetter(std::string_view first) {
    return first.size() >= 2 && first[1] == ':' &&
           ((first[0] >= 'A' && first[0] <= 'Z') || (first[0] >= 'a' && first[0] <= 'z'));
}

// Opens one name below parent. The second attempt is for the folder that the first found missing
// and made; without create the first attempt decides.
OpenedInside openStep(int parent, const std::string& name, int flags, bool create) {
    OpenedInside r;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::openat(parent, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            r.fd = UniqueFd(fd);
            r.status = OpenStatus::opened;
            return r;
        }
        // Saved at once, because the fstatat below may overwrite errno.
        int err = errno;
        struct stat st {};
        // The link is looked for by name, since errno does not tell it reliably: with O_DIRECTORY
        // and O_NOFOLLOW together, a link can be reported as ENOTDIR, just like a plain file.
        if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            r.status = OpenStatus::symlink;
            return r;
        }
        if (err == ENOENT && create && attempt == 0) {
            // EEXIST means that another process made the name after the failed open. The next
            // attempt opens it under the same flags, so a link put there is still refused.
            if (::mkdirat(parent, name.c_str(), 0755) == 0 || errno == EEXIST) continue;
            err = errno;
        }
        r.status = err == ENOENT ? OpenStatus::missing : OpenStatus::failed;
        r.error = err;
        return r;
    }
    r.error = EEXIST;
    return r;
}

}  // namespace

std::optional<std::vector<std::string>> toolPathComponents(std::string_view path, ToolPathKind kind,
                                                           std::string& reason) {
    if (path.find('\0') != std::string_view::npos) {
        // The names go to the system as C strings, which would end at the NUL and so name
        // something other than what was checked.
        reason = "NUL byte";
        return std::nullopt;
    }
    std::string text(path);
    for (char& c : text)
        if (c == '\\') c = '/';
    // One trailing separator is dropped, no more: "a/b/" gives "a" and "b", while "a//" still ends
    // in an empty component and is refused. A lone "/" becomes the empty path, the writable folder
    // itself.
    if (kind == ToolPathKind::folder && !text.empty() && text.back() == '/') text.pop_back();
    std::vector<std::string> parts;
    if (text.empty()) {
        if (kind == ToolPathKind::folder) return parts;
        reason = "empty path";
        return std::nullopt;
    }
    if (text.front() == '/') {
        reason = "absolute path";
        return std::nullopt;
    }
    if (isDriveLetter(text)) {
        reason = "drive letter";
        return std::nullopt;
    }
    // For "a/b" the first turn takes "a" and moves start to 2; the second finds no slash, takes
    // "b" and returns. A file path ending in a slash leaves an empty last part and is refused.
    size_t start = 0;
    while (true) {
        size_t slash = text.find('/', start);
        std::string part = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") {
            reason = part.empty() ? "empty component" : "'" + part + "' component";
            return std::nullopt;
        }
        parts.push_back(std::move(part));
        if (slash == std::string::npos) return parts;
        start = slash + 1;
    }
}

bool isPlainFileName(std::string_view name) {
    // The length 3 is given explicitly because a view made from the literal alone would stop at
    // its NUL and leave that byte out of the test.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

OpenedInside openFolderInside(const std::string& root, const std::vector<std::string>& folder, bool create) {
    OpenedInside r;
    // The root is opened by its whole path and without O_NOFOLLOW; the rule about links begins
    // with the components below it.
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        r.error = errno;
        r.status = r.error == ENOENT ? OpenStatus::missing : OpenStatus::failed;
        return r;
    }
    r.fd = UniqueFd(fd);
    r.status = OpenStatus::opened;
    for (const std::string& part : folder) {
        OpenedInside next = openStep(r.fd.get(), part, O_RDONLY | O_DIRECTORY, create);
        if (next.status != OpenStatus::opened) return next;
        // The child becomes the parent of the next step. With no components the root's own
        // descriptor is returned.
        r.fd = std::move(next.fd);
    }
    return r;
}

OpenedInside openFileInside(const std::string& root, const std::vector<std::string>& path) {
    // An empty path has no last component to open; the default result carries the status failed.
    if (path.empty()) return {};
    std::vector<std::string> folder(path.begin(), path.end() - 1);
    OpenedInside dir = openFolderInside(root, folder, false);
    if (dir.status != OpenStatus::opened) return dir;
    // Non-blocking, so that a FIFO put there does not hold the pass; it is refused below.
    OpenedInside file = openStep(dir.fd.get(), path.back(), O_RDONLY | O_NONBLOCK, false);
    if (file.status == OpenStatus::opened) {
        struct stat st {};
        // The type is read from the open descriptor, not from the name, so it is the type of the
        // very file that the caller will read.
        if (::fstat(file.fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            file.fd.reset();
            file.status = OpenStatus::missing;  // a folder or a device is no file of the tool's
        }
    }
    return file;
}

}  // namespace boot
