#pragma once
// The text window on the display API fixture: a scene, the touch manager with a clock the test
// sets, a backlog, a sound registry on a real (dummy-device) audio engine, and a script machine
// whose modules are kept in memory and parsed by the real parser. 로그(v) appends to the variable
// "log"; the machine's frame entry runs on the scheduler as the player installs it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ApiFixture.h"
#include "api/FrameOrder.h"
#include "api/animation/AnimMgr.h"
#include "api/input/TouchManager.h"
#include "api/media/SoundRegistry.h"
#include "api/nodes/Label.h"
#include "api/textwindow/Backlog.h"
#include "api/textwindow/Dialog.h"
#include "base/Utf8.h"
#include "engine/media/AudioEngine.h"
#include "engine/platform/InputDispatcher.h"
#include "vm/Machine.h"

namespace apitest {

class DialogTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        audio_ = std::make_unique<engine::AudioEngine>(8);
        api_ = std::make_unique<kova::Api>(
            kova::Platform{*director_, scheduler_, *files_, [this] { return clock_; }, nullptr, audio_.get()});
        scene_ = kova::Scene::create(api());
        api().touchManager().clock = [this] { return touchClock_; };
        backlog_ = std::make_unique<kova::Backlog>(api());
        sounds_ = std::make_unique<kova::SoundRegistry>(api());
        dialog_ = std::make_unique<kova::Dialog>(api(), *backlog_, *sounds_);

        vm_.hooks.print = [this](const std::string& s) { printed_.push_back(s); };
        vm_.hooks.readModule = [this](const std::string& path) -> std::optional<std::string> {
            auto it = modules_.find(path);
            if (it == modules_.end()) return std::nullopt;
            return it->second;
        };
        vm_.handlers.set("T_LOG", [](vm::Machine& m) {
            const vm::Value cur = m.vars().get("log");
            const std::string v = m.ARGU("로그", "v", vm::Value("")).toText();
            m.vars().set("log", cur.isNil() ? vm::Value(v) : vm::Value(cur.toText() + "," + v));
        });
        vm_.init();
        modules_["libdef.hbx"] = "#hbc 1\nmacro 로그\n  handler T_LOG\nend\n";
        vm_.OpenHBX("libdef.hbx");
        api().XVM = &vm_;
        api().animMgr().init(vm_);
        dialog_->install(vm_);
        frameEntry_ = scheduler_.schedule([this](float dt) { vm_.frameEntry(dt); }, kova::frame_order::kMachineFrameEntry);
    }
    void TearDown() override {
        scheduler_.unschedule(frameEntry_);
        dialog_.reset();
        sounds_.reset();
        backlog_.reset();
        scene_.reset();
        ApiTest::TearDown();
        audio_.reset();
    }

    // A window like the library's "대화" one, with margins, a fast rate and no effects.
    static std::shared_ptr<kova::DialogConfig> windowConfig() {
        auto c = std::make_shared<kova::DialogConfig>();
        c->x = 10;
        c->y = kH - 10;
        c->width = kW - 20;
        c->height = 250;
        c->background_color = kova::ColorList{60, 60, 60, 122};
        c->text_color = kova::ColorList{255, 255, 255, 255};
        c->text_rate = 0.02;
        c->marginX = 20;
        c->marginY = 10;
        c->cursor.width = 20;
        c->cursor.height = 10;
        return c;
    }
    void useWindow(std::shared_ptr<kova::DialogConfig> c = windowConfig(), const std::string& id = "대화") {
        dialog().SetConfig(id, std::move(c));
        dialog().UseConfig(id);
    }

    static std::vector<std::string> letters(const std::string& text) { return base::splitUtf8Characters(text); }
    static kova::MarkupRecord markup(std::string name, std::vector<std::string> args = {}) {
        return {std::move(name), std::move(args), false};
    }

    // A module kept in memory under its name; the text follows the "#hbc 1" line.
    void module(const std::string& name, const std::string& text) { modules_[name] = "#hbc 1\n" + text; }
    std::string log() const { return vm_.vars().get("log").toText(); }

    // The text of the letters on screen, in creation order.
    std::string shown() const {
        std::string out;
        for (const auto& l : dialog_->allwords) out += l.label->text;
        return out;
    }
    // A letter's box in window coordinates: left, top, right, bottom.
    struct Box {
        double left, top, right, bottom;
    };
    Box box(const kova::Node& n) const {
        const auto [x, y] = n.position();
        const auto [w, h] = n.contentSize();
        const double cy = y + dialog_->windowHeight();
        return {x - w / 2, cy - h / 2, x + w / 2, cy + h / 2};
    }

    // A tap on the screen point (design pixels, y up) through the input dispatcher; the touch
    // manager calls the callbacks on the next frame.
    void tap(float x = 640, float y = 360) {
        api().input().dispatchTouches(engine::TouchPhase::Began, {{0, x, y}});
        api().input().dispatchTouches(engine::TouchPhase::Ended, {{0, x, y}});
        frames(1);
    }
    void key(engine::KeyCode code, bool pressed) { api().input().dispatchKey({code, pressed, false}); }

    kova::Dialog& dialog() { return *dialog_; }
    kova::Backlog& backlog() { return *backlog_; }

    std::unique_ptr<engine::AudioEngine> audio_;
    std::shared_ptr<kova::Scene> scene_;
    std::unique_ptr<kova::Backlog> backlog_;
    std::unique_ptr<kova::SoundRegistry> sounds_;
    std::unique_ptr<kova::Dialog> dialog_;
    vm::Machine vm_;
    std::map<std::string, std::string> modules_;
    std::vector<std::string> printed_;
    engine::ScheduleId frameEntry_ = 0;
    double touchClock_ = 100;
};

}  // namespace apitest
