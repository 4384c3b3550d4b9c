#pragma once
#include <filesystem>
#include <string>

namespace testing_support {

// A fresh folder under the system temporary folder, removed with its content at scope end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // The folder's path joined with name, without a trailing "/".
    std::string path(const std::string& name = "") const;

private:
    std::filesystem::path root_;
};

void writeText(const std::string& path, const std::string& text);

}  // namespace testing_support
