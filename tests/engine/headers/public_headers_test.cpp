// Every public engine header before anything else, so that the checks below see only what they bring in.
#include "EnginePublicHeaders.inc"

// The display API and the commands include these headers and never SDL or GL.
#if defined(SDL_h_) || defined(SDL_stdinc_h_) || defined(SDL_MAJOR_VERSION)
#error "a public engine header includes SDL"
#endif
#if defined(EPOXY_GL_H) || defined(EPOXY_EGL_H) || defined(__gl_h_) || defined(__gl2_h_) || defined(__egl_h_) || \
    defined(GL_ES_VERSION_2_0)
#error "a public engine header includes GL or EGL"
#endif
// A forward declaration defines no macro; these fail to compile after one, having the other class key.
union SDL_Window;  // SDL's is a struct
struct SDL_Event;  // SDL's is a union

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kCompiled = {
#include "EnginePublicHeaderNames.inc"
};

bool isPrivate(const fs::path& path) {
    return std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == "detail"; });
}

// Source files under folder, as paths relative to src/.
std::vector<fs::path> sources(const fs::path& folder) {
    const fs::path src = fs::path(KOVA_SOURCE_DIR) / "src";
    std::vector<fs::path> out;
    for (const auto& entry : fs::recursive_directory_iterator(src / folder))
        if (entry.is_regular_file() && (entry.path().extension() == ".h" || entry.path().extension() == ".cpp"))
            out.push_back(fs::relative(entry.path(), src));
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> privateIncludes(const fs::path& file) {
    std::ifstream in(fs::path(KOVA_SOURCE_DIR) / "src" / file);
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("#include \"engine/", 0) == 0 && line.find("/detail/") != std::string::npos) found.push_back(line);
    return found;
}

TEST(EnginePublicHeaders, AllOfThemAreChecked) {
    std::vector<std::string> onDisk;
    for (const fs::path& p : sources("engine"))
        if (p.extension() == ".h" && !isPrivate(p)) onDisk.push_back(p.generic_string());
    EXPECT_EQ(onDisk, kCompiled);
    EXPECT_GT(onDisk.size(), 40u);
}

// Private headers (detail/ folders) hold SDL types; only the engine's own sources include them.
TEST(EnginePublicHeaders, PrivateHeadersStayInsideTheEngine) {
    for (const fs::path& p : sources("engine")) {
        if (p.extension() != ".h" || isPrivate(p)) continue;
        EXPECT_EQ(privateIncludes(p), std::vector<std::string>{}) << p;
    }
    for (const fs::directory_entry& folder : fs::directory_iterator(fs::path(KOVA_SOURCE_DIR) / "src")) {
        if (!folder.is_directory() || folder.path().filename() == "engine") continue;
        for (const fs::path& p : sources(folder.path().filename()))
            EXPECT_EQ(privateIncludes(p), std::vector<std::string>{}) << p;
    }
}

}  // namespace
