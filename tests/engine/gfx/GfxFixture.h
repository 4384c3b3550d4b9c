#pragma once
// A real offscreen window and frame loop for the drawing tests, with pixel read-back.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

#include "engine/Director.h"
#include "engine/gfx/Window.h"
#include "engine/image/Image.h"

namespace gfxtest {

inline constexpr int kW = 320, kH = 180;

// A w x h picture whose pixel (x, y), counted from the top-left, is colourAt(x, y).
template <class F>
engine::Image paint(int w, int h, F colourAt) {
    engine::Image img{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            engine::Color4B c = colourAt(x, y);
            img.pixels.insert(img.pixels.end(), {c.r, c.g, c.b, c.a});
        }
    return img;
}

inline engine::Image solid(int w, int h, engine::Color4B c) {
    return paint(w, h, [c](int, int) { return c; });
}

class GfxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window_ = engine::Window::open({"gfx test", kW, kH, false, {kW, kH}}).release();
        ASSERT_NE(window_, nullptr);
        director_ = new engine::Director(*window_);
    }
    static void TearDownTestSuite() {
        delete director_;
        delete window_;
        director_ = nullptr;
        window_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(director_, nullptr);
        scene_ = engine::Node::create();
        director_->runScene(scene_);
    }
    void TearDown() override { director_->runScene(nullptr); }

    // Draws the scene into the back buffer and reads the pixel at design (x, y), y up.
    engine::Color4B pixelAt(int x, int y) {
        draw();
        return readBack(x, y);
    }
    void draw() {
        int w = 0, h = 0;
        window_->drawableSize(w, h);
        auto& r = director_->renderer();
        r.beginScreen(w, h, window_->designSize(), {0, 0, 0, 1});
        scene_->visit(r, engine::Mat4::identity());
        r.flush();
    }
    static engine::Color4B readBack(int x, int y) {
        uint8_t p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }

    static engine::Window* window_;
    static engine::Director* director_;
    engine::Node::Ptr scene_;
};

inline engine::Window* GfxTest::window_ = nullptr;
inline engine::Director* GfxTest::director_ = nullptr;

// Channels within tol of each other.
inline ::testing::AssertionResult near(engine::Color4B got, engine::Color4B want, int tol = 3) {
    auto d = [](int a, int b) { return std::abs(a - b); };
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol && d(got.a, want.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                         << int(got.a) << ") want (" << int(want.r) << "," << int(want.g) << ","
                                         << int(want.b) << "," << int(want.a) << ")";
}

}  // namespace gfxtest
