#pragma once
// The command fixture with what the drawing commands need: the game's own shader sources on the
// search path, the keyframe manager on the machine, a real text window, backlog and sound registry
// handed to the library, pictures written at test time, and the scene drawn offscreen and read back
// in design pixels (y down).
#include <memory>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "PlayerWindow.h"
#include "api/textwindow/DialogConfig.h"
#include "api/animation/AnimMgr.h"
#include "api/PictureFixture.h"
#include "api/media/Shader.h"
#include "api/nodes/Sprite.h"
#include "api/Timer.h"
#include "engine/Director.h"
#include "engine/gfx/RenderTarget.h"

namespace commandtest {

using apitest::near;

class PictureCommandTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        files_->addSearchPath(std::string(KOVA_SOURCE_DIR) + "/game/shaders");
        api().animMgr().init(vm());
    }
    void TearDown() override {
        window_.reset();
        CommandTest::TearDown();
    }

    commands::CommandLibrary::Services services() override {
        window_ = std::make_unique<PlayerWindow>(api());
        commands::CommandLibrary::Services s;
        window_->handTo(s);
        return s;
    }

    // A w x h PNG under the package root, of one colour, or of `left` on its left half and `right`
    // on its right half; its logical path.
    std::string picture(const std::string& name, engine::Color4B left, engine::Color4B right, int w = 64,
                        int h = 36) {
        apitest::writePng(root_, name, apitest::painted(w, h, [&](int x, int) { return x < w / 2 ? left : right; }));
        return name;
    }
    std::string picture(const std::string& name, engine::Color4B c, int w = 64, int h = 36) {
        return picture(name, c, c, w, h);
    }

    // A picture node registered at the top level, its centre at (x, y).
    std::shared_ptr<kova::Sprite> sprite(const std::string& id, const std::string& path, double x, double y) {
        auto s = kova::Sprite::create(api(), id, path, std::nullopt, true);
        EXPECT_NE(s, nullptr) << path;
        if (!s) return s;
        s->setPosition(x, y);
        api().AttachDisplay(s);
        return s;
    }

    // The running scene drawn at the design size over black.
    engine::Image snapshot() { return apitest::drawScene(director()); }
    static engine::Color4B at(const engine::Image& img, int x, int y) { return apitest::pixelAt(img, x, y); }
    engine::Color4B pixel(int x, int y) { return at(snapshot(), x, y); }

    // The program bound to the node, or null.
    std::shared_ptr<kova::Shader> shaderOf(const std::string& nodeId) {
        auto node = api().FindNode(nodeId);
        if (!node || !node->shaderID) return nullptr;
        return api().FindShader(*node->shaderID);
    }
    // The number a uniform was given; -100 when it has none.
    static double uniform(const kova::Shader& s, const std::string& name) {
        const vm::Value* v = s.uniform.find(name);
        return v ? v->toNumber().value_or(-100) : -100;
    }
    // The registered timers of a stored kind.
    std::vector<std::shared_ptr<kova::Timer>> timersOfKind(const std::string& kind) {
        std::vector<std::shared_ptr<kova::Timer>> out;
        for (const auto& t : api()._regist_.Timers.values())
            if (t->kind == kind) out.push_back(t);
        return out;
    }

    kova::Dialog& dialog() { return window_->dialog; }

    // The real text window along the bottom of the screen on a box of one colour, as "대화", taking
    // the machine's direct text.
    void useTextWindow(const kova::ColorList& background, double letterRate) {
        auto config = std::make_shared<kova::DialogConfig>();
        config->x = 10;
        config->y = 710;
        config->width = 1260;
        config->height = 250;
        config->background_color = background;
        config->text_rate = letterRate;
        dialog().SetConfig("대화", config);
        dialog().UseConfig("대화");
        dialog().install(vm());
    }

private:
    std::unique_ptr<PlayerWindow> window_;
};

}  // namespace commandtest
