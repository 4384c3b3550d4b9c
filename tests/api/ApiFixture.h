#pragma once
// A real offscreen window, frame loop, scheduler and file utilities under a display API table, with
// a wall clock the test sets and fixed 1/60 s frames.
#include <gtest/gtest.h>

#include <memory>

#include "TempFolder.h"
#include "api/Api.h"
#include "api/Scene.h"
#include "api/Timer.h"
#include "api/nodes/Node.h"
#include "engine/Director.h"
#include "engine/gfx/Window.h"
#include "engine/media/Scheduler.h"
#include "engine/platform/FileUtils.h"

namespace apitest {

inline constexpr int kW = 1280, kH = 720;

class ApiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window_ = engine::Window::open({"api test", 320, 180, false, {kW, kH}}).release();
        ASSERT_NE(window_, nullptr);
        director_ = new engine::Director(*window_);
        director_->setFixedStep(true);
    }
    static void TearDownTestSuite() {
        delete director_;
        delete window_;
        director_ = nullptr;
        window_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(director_, nullptr);
        files_ = std::make_unique<engine::FileUtils>(root_.path(), writable_.path());
        api_ = std::make_unique<kova::Api>(kova::Platform{*director_, scheduler_, *files_, [this] { return clock_; }});
        director_->setTick([this](float dt) { scheduler_.tick(dt); });
    }
    void TearDown() override {
        director_->setTick(nullptr);
        director_->runScene(nullptr);
        api_.reset();
    }

    // Runs n frames of 1/60 s: the scheduler's tick (the global timer), actions, drawing.
    void frames(int n) {
        for (int i = 0; i < n; ++i) director_->frame();
    }

    kova::Api& api() { return *api_; }
    engine::Director& director() { return *director_; }

    testing_support::TempFolder root_, writable_;
    engine::Scheduler scheduler_;
    std::unique_ptr<engine::FileUtils> files_;
    std::unique_ptr<kova::Api> api_;
    double clock_ = 1'700'000'000.0;

    static inline engine::Window* window_ = nullptr;
    static inline engine::Director* director_ = nullptr;
};

}  // namespace apitest
