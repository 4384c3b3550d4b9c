#pragma once
// The files of a game folder by what the packer does with them (docs/packaging.md):
//   screens/ drawer/ story/   scene modules, "*.hbx"          -> src/scene/...
//   module/                   project modules                 -> src/module/...
//   shaders/                  shader sources, by their names  -> src/<name>
//   image/ sound/ font/ etc/  media, in the file manifest     -> res/<packaged name> or res/res.vbk
//   lib/                      the game's C++ library: not packed
//   any other folder          data found by its own name      -> res/<folder>/<name>
// Files directly in the game folder (pack.json, media.list) are settings and lists, and names
// beginning with '.' are skipped everywhere.
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace pack {

enum class Role { Scene, Module, Shader, Media, Data };

struct GameFile {
    Role role = Role::Data;
    std::string top;      // the top folder: "screens", "image", "extensions"...
    std::string logical;  // the path below it: "메인.hbx", "bg/img2.jpg", "filter/normal.vsh"
    std::filesystem::path source;
};

inline constexpr const char* kMediaFolders[] = {"image", "sound", "font", "etc"};
inline constexpr const char* kSceneFolders[] = {"screens", "drawer", "story"};

// The files of the game folder and then of each media folder (laid out as a game folder, such as
// the placeholder maker's output). A file of the game folder replaces one of a media folder under
// the same name; the same scene in two scene folders, a file that is not a scene in a scene
// folder, and a folder that cannot be read are errors.
std::variant<std::vector<GameFile>, std::string> listGame(const std::filesystem::path& game,
                                                          const std::vector<std::filesystem::path>& media);

}  // namespace pack
