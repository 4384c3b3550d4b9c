/*
 * Makes a uniquely named folder under the system's temporary directory and deletes it with all its
 * contents when the object goes, while writeText puts test files at given paths.
 */
#include "TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace testing_support {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kova-media-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern, so the real name exists only after this call.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::string TempFolder::path(const std::string& name) const {
    return name.empty() ? root_.string() : (root_ / name).string();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace testing_support
