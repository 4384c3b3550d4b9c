#include "boot/ContentVersion.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "boot/ToolLinkDigest.h"
#include "native/StringFile.h"

namespace boot {

std::string contentVersion(const std::string& folder, const std::string& moduleExtension) {
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().string().ends_with(moduleExtension))
            paths.push_back(fs::relative(it->path(), folder, ec).generic_string());
    if (paths.empty()) return {};
    std::sort(paths.begin(), paths.end());
    FileDigest digest;
    for (const auto& p : paths) {
        auto text = native::FILE_LoadString((fs::path(folder) / p).string());
        digest.update(p.data(), p.size() + 1);  // the NUL ends the path
        if (text) digest.update(text->data(), text->size());
    }
    return digest.finish();
}

}  // namespace boot
