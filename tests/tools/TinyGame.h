/*
 * Builds a small game folder on disk and runs the packer on it. The constructor writes the sample
 * files into one temporary folder, and a test may add or replace some before it calls pack. The
 * package goes under a second temporary folder, so the source and the output never mix, and tests
 * read the result through at.
 */
#pragma once
// A tiny game folder laid out as game/ is, made for each test, and the packer run on it.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "TempFolder.h"
#include "engine/image/Image.h"

namespace toolstest {

// 24 characters long; the archive itself opens with the first 11 of them.
inline constexpr const char* kGamePassword = "AbCdEfGhIjKlMnOpQrStUv+/";

inline std::string bytesOf(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Four bytes a pixel with full alpha, so 64 by 36 gives 9216 bytes.
inline engine::Image solidImage(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    engine::Image image{w, h, {}};
    for (int i = 0; i < w * h; ++i) image.pixels.insert(image.pixels.end(), {r, g, b, 255});
    return image;
}

class TinyGame {
public:
    TinyGame() {
        write("pack.json", std::string("{\"title\": \"\", \"password\": \"") + kGamePassword + "\"}");
        write("media.list", "image/ui/open.png image 20x20\n");
        // The title scene calls the drawer scene, which sets 서랍값 to 41, and then adds 1, so a
        // complete run leaves 끝 at 42.
        write("screens/메인.hbx",
              "#hbc 1\nbody\n  set 시작 = 1\n  call 스크립트(파일명=\"서랍.hbx\", 실행=\"예\")\n"
              "  set 끝 = 서랍값 + 1\nend\n");
        write("drawer/서랍.hbx", "#hbc 1\nbody\n  set 서랍값 = 41\nend\n");
        write("story/시나리오.hbx", "#hbc 1\nbody\n  set a = 1  #lc:1 | ln:3\n  set b = 2  #lc:2 | ln:4\nend\n");
        write("module/Animation", "#hbc 1\nbody\nend\n");
        write("shaders/filter/normal.vsh", "void main() {}\n");
        write("shaders/transition.fsh", "void main() { gl_FragColor = vec4(1.0); }\n");
        write("image/bg/img2.jpg", bytesOf(engine::encodeJpeg(solidImage(64, 36, 200, 50, 50), 90)));
        write("image/textbox/textbox7.png", bytesOf(engine::encodePng(solidImage(127, 28, 20, 20, 200))));
        write("sound/효과음.ogg", "not decoded by the packer");
        write("font/NanumMyeongjoBold.ttf", "font bytes");
        write("etc/ed.avi", "video bytes");
        write("extensions/background.png", bytesOf(engine::encodePng(solidImage(8, 6, 1, 2, 3))));
        // This source and the two hidden files below must not reach the package; the full listing
        // in pack_test.cpp would show them.
        write("lib/KovaLib.cpp", "// the game's C++ library\n");
        write("image/.DS_Store", "hidden");
        write(".git/HEAD", "hidden");
    }

    // Makes the parent folders first and overwrites an existing file, so a test can replace a
    // sample by writing its name again.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories((dir.root() / name).parent_path());
        std::ofstream(dir.root() / name, std::ios::binary) << bytes;
        return (dir.root() / name).string();
    }
    std::string path() const { return dir.path(); }
    // The package folder: a name inside a folder of its own, so that what the packer leaves beside it shows.
    std::string out() const { return place.path("package"); }
    std::filesystem::path at(const std::string& name) const { return std::filesystem::path(out()) / name; }

    // The two folders go after the options, so an option that takes a value keeps it right behind
    // it.
    ProgramRun pack(std::vector<std::string> options = {}) const {
        options.push_back(path());
        options.push_back(out());
        return runProgram(KOVA_PACK, options);
    }

    testing_support::TempFolder dir, place;
};

}  // namespace toolstest
