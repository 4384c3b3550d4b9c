#pragma once
// The command fixture with pictures written at test time into the package, the scene drawn offscreen
// and read back in design pixels (y down), and touches sent through the real input dispatcher in
// design pixels (converted to the engine's y up).
#include <memory>
#include <string>

#include "CommandFixture.h"
#include "api/PictureFixture.h"
#include "api/input/TouchManager.h"
#include "engine/Director.h"
#include "engine/platform/InputDispatcher.h"

namespace commandtest {

class DisplayCommandTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        api().touchManager().clock = [this] { return touchClock_; };
    }

    // A w x h PNG of one colour in the package; its logical name.
    std::string picture(const std::string& name, engine::Color4B c, int w = 16, int h = 8) {
        apitest::writePng(root_, name, apitest::solid(w, h, c));
        return name;
    }

    // Frames until every background picture has arrived (at most 5 s).
    void settle() {
        apitest::settlePictures(director(), [this](int n) { frames(n); });
    }

    engine::Image snapshot() { return apitest::drawScene(director()); }
    static engine::Color4B at(const engine::Image& img, int x, int y) { return apitest::pixelAt(img, x, y); }

    // A one-finger tap at design pixels (x, y from the top), then the frames that deliver it.
    void tap(double x, double y) {
        const float ex = static_cast<float>(x), ey = static_cast<float>(apitest::kH - y);
        api().input().dispatchTouches(engine::TouchPhase::Began, {{0, ex, ey}});
        api().input().dispatchTouches(engine::TouchPhase::Ended, {{0, ex, ey}});
        frames(2);
    }

    template <class T = kova::Node>
    std::shared_ptr<T> node(const std::string& id) {
        return std::dynamic_pointer_cast<T>(api().FindNode(id));
    }

    double touchClock_ = 100;
};

}  // namespace commandtest
