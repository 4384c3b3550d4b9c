#pragma once
// The display API fixture with pictures: PNG files and password archives written for the test, and
// the scene drawn offscreen at the design size and read back in logical coordinates (y down).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ApiFixture.h"
#include "api/media/Archives.h"
#include "engine/Director.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/image/Image.h"
#include "native_display/TestZip.h"

namespace apitest {

inline constexpr engine::Color4B kBlack{0, 0, 0, 255};
inline constexpr engine::Color4B kRed{220, 30, 40, 255};
inline constexpr engine::Color4B kGreen{20, 200, 60, 255};
inline constexpr engine::Color4B kBlue{30, 60, 210, 255};
inline constexpr engine::Color4B kYellow{230, 210, 20, 255};

// The fixture password module: its first 11 characters are the archive password.
inline const std::string kPasswordModule = "Zq8xP2mLk0aBcDeFgHiJkLmN";
inline const std::string kArchivePassword = kPasswordModule.substr(0, 11);

// A w x h picture whose pixel at (x, y), rows from the top, is paint(x, y).
template <class Paint>
engine::Image painted(int w, int h, Paint paint) {
    engine::Image img{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const engine::Color4B c = paint(x, y);
            img.pixels.insert(img.pixels.end(), {c.r, c.g, c.b, c.a});
        }
    return img;
}

inline engine::Image solid(int w, int h, engine::Color4B c) {
    return painted(w, h, [c](int, int) { return c; });
}

inline std::vector<uint8_t> pngBytes(int w, int h, engine::Color4B c) { return engine::encodePng(solid(w, h, c)); }

// The picture as a PNG at the path below the folder (sub-folders are made); its path.
inline std::string writePng(const testing_support::TempFolder& folder, const std::string& name, const engine::Image& img) {
    std::filesystem::create_directories(std::filesystem::path(folder.path(name)).parent_path());
    auto bytes = engine::encodePng(img);
    return folder.write(name, std::string(bytes.begin(), bytes.end()));
}

// The running scene drawn at the design size over black; rows from the top.
inline engine::Image drawScene(engine::Director& director) {
    auto target = engine::RenderTarget::create(kW, kH);
    auto& r = director.renderer();
    target->begin(r, {0, 0, 0, 1});
    if (auto* root = director.runningScene()) root->visit(r, engine::Mat4::identity());
    target->end(r);
    return target->readPixels();
}

// The pixel at logical (x, y) of a picture read back: design pixels from the top-left.
inline engine::Color4B pixelAt(const engine::Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Runs frames(1) until every background picture has arrived (at most 5 s), then once more.
template <class Frames>
void settlePictures(engine::Director& director, Frames&& frames) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do frames(1);
    while (director.imageLoader().busy() && std::chrono::steady_clock::now() < until);
    frames(1);
}

inline ::testing::AssertionResult near(engine::Color4B got, engine::Color4B want, int tol = 4) {
    auto d = [](int a, int b) { return std::abs(a - b); };
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol && d(got.a, want.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                         << int(got.a) << ") want (" << int(want.r) << "," << int(want.g) << ","
                                         << int(want.b) << "," << int(want.a) << ")";
}

class PictureTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        kova::Scene::create(api());
    }

    // A w x h PNG of one colour at the path below the folder (sub-folders are made); its path.
    static std::string png(const testing_support::TempFolder& folder, const std::string& name, engine::Color4B c,
                           int w = 16, int h = 8) {
        return writePng(folder, name, solid(w, h, c));
    }

    // A password archive under the resource root; kArchivePassword unless given.
    std::string archive(const std::string& name,
                        const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries,
                        const std::string& password = kArchivePassword) {
        std::string path = root_.path(name);
        EXPECT_TRUE(nativetest::writeZip(path, entries, password));
        return path;
    }

    // "res.vbk" in the package with these entries, set up as at start.
    void resourceArchive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
        archive("res.vbk", entries);
        kova::setUpArchives(api(), kPasswordModule);
    }

    // Frames until every background picture has arrived (at most 5 s).
    void settle() {
        settlePictures(director(), [this](int n) { frames(n); });
    }

    // The running scene drawn at the design size, black below.
    engine::Image snapshot() { return drawScene(director()); }
    static engine::Color4B at(const engine::Image& img, int x, int y) { return pixelAt(img, x, y); }
};

}  // namespace apitest
