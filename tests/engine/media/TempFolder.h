#pragma once
// A fresh folder under the system temporary folder for the files a test writes, removed with its
// content at scope end. Shared by every engine test program.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace testing_support {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kova-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path joined with name, without a trailing "/".
    std::string path(const std::string& name = "") const {
        return name.empty() ? root_.string() : (root_ / name).string();
    }

private:
    std::filesystem::path root_;
};

// Writes the bytes to the file and gives its path back.
inline std::string writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace testing_support
