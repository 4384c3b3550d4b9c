#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// File access for the player: an ordered list of search paths (relative ones are taken from the
// resource root) and a writable folder. Every failing operation prints what failed and why.
class FileUtils {
public:
    // The writable folder is created when missing.
    FileUtils(std::string resourceRoot, std::string writableFolder);

    // $XDG_DATA_HOME/<title>/, or ~/.local/share/<title>/ when XDG_DATA_HOME is unset or not absolute.
    static std::string defaultWritableFolder(const std::string& title);

    // Folder paths end with "/".
    const std::string& writablePath() const { return writable_; }
    const std::string& resourceRoot() const { return root_; }

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // The first existing file for the name: an absolute name as it is, otherwise each search path
    // in order, then the resource root. Empty when none exists.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;

    static bool isDirectoryExist(const std::string& path);
    // The whole file, or nothing when it cannot be read.
    static std::optional<std::string> readFile(const std::string& path);
    // Writes a temporary file in the same folder, flushes it to disk and renames it over the path:
    // the path then holds either its old content or the whole new one.
    static bool writeFile(const std::string& path, std::string_view data);
    static bool createDirectory(const std::string& path);  // with missing parents
    static bool removeDirectory(const std::string& path);  // with its content
    static bool removeFile(const std::string& path);

private:
    static std::string asFolder(std::string path);

    std::string root_;
    std::string writable_;
    std::vector<std::string> searchPaths_;
};

}  // namespace engine
