#pragma once
// The command library with the player's text window, backlog and sound registry, for save slots:
// slots go to the fixture's real writable folder; the main scene and the message box are recorded.
// The module "story.hbx" holds a scene with a timer, a key hook and a line waiting for a tap, a
// sleeper and a saver; the test touch kind "testTap" writes the tapped node's id to "탭".
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CommandFixture.h"
#include "PlayerWindow.h"
#include "api/HandlerKinds.h"
#include "api/nodes/Node.h"
#include "api/Scene.h"
#include "api/input/TouchManager.h"
#include "engine/Director.h"
#include "commands/slots/SlotRecords.h"

namespace commandtest {

class SlotTest : public CommandTest {
protected:
    commands::CommandLibrary::Services services() override {
        window_ = std::make_unique<PlayerWindow>(api());
        window_->dialog.install(vm());
        api().XVM = &vm();
        commands::CommandLibrary::Services s;
        s.writable = writable_.path() + "/";
        window_->handTo(s);
        s.contentVersion = "build-1";
        window_->handConfigsTo(s);
        s.messageBox = [this](const std::string& text, const std::string&) { messages.push_back(text); };
        s.runMainScene = [this] { ++mainSceneRuns; };
        return s;
    }
    void SetUp() override {
        CommandTest::SetUp();
        kova::HandlerKinds::Kind tap;
        tap.touch = [this](const kova::HandlerDescriptor&) -> kova::TouchCallback {
            return [this](std::optional<engine::Vec2>, kova::Node& n) { vm().assign("탭", n.id); };
        };
        api().handlerKinds().add("testTap", std::move(tap));
        module("story.hbx",
               "macro 틱\n  set 틱수 = 틱수 + 1\nend\n"
               "macro 키\n  set 키수 = 키수 + 1\nend\n"
               "body\n"
               "  set 단계 = 1\n  set 틱수 = 0\n"
               "  call 타이머(아이디=\"tick\", 매크로=\"틱\", 시간=1, 횟수=3)\n"
               "  call 키입력(아이디=\"keys\", 매크로=\"키\")\n"
               "  text \"가나다\"\n"
               "  markup 클릭\n"
               "  set 단계 = 2\n"
               "end\n");
        module("sleeper.hbx", "body\n  call 대기(시간=10)\n  set 깸 = 1\nend\n");
        module("saver.hbx", "body\n  call 저장(번호=1, 저장제목=\"첫 저장\")\n  set 이어짐 = \"예\"\nend\n");
    }
    void TearDown() override {
        window_.reset();
        CommandTest::TearDown();
    }

    // A run, then the slot writes it handed to the writer thread finished and reported, and the old
    // slots they replaced removed, so that the test reads the whole save folder at rest.
    void run(const std::string& name) {
        CommandTest::run(name);
        settleWrites();
    }
    void runBody(const std::string& body) {
        CommandTest::runBody(body);
        settleWrites();
    }
    void settleWrites() { api().director().writer().drain(); }
    // The story waiting at its click, a sleeping thread beside it, and slot 1 saved of them.
    void saveSlotOne() {
        buildScene();
        run("story.hbx");
        run("sleeper.hbx");
        frames(30);
        run("saver.hbx");
        ASSERT_TRUE(exists(slotPath("1", "info")));
    }

    kova::Dialog& dialog() { return window_->dialog; }
    commands::CommandContext& ctx() { return library().context(); }
    std::string slotPath(const std::string& name, const std::string& file = "") const {
        const std::string folder = writable_.path() + "/save/" + name;
        return file.empty() ? folder : folder + "/" + file;
    }
    std::string readText(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void writeText(const std::string& path, const std::string& text) const {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    nlohmann::json readJson(const std::string& path) const { return nlohmann::json::parse(readText(path)); }
    bool exists(const std::string& path) const { return std::filesystem::exists(path); }
    // Hidden entries of "save/": what an interrupted save leaves.
    int leftovers() const {
        int n = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(writable_.path() + "/save", ec))
            n += e.path().filename().string().starts_with(".") ? 1 : 0;
        return n;
    }

    // A parent node kept over screen clears and a child made after one: the creation counter
    // started again, so the child's drawOrder is below its parent's. A blocker over the buttons.
    void buildScene() {
        auto bg = kova::Node::create(api(), "bg");
        bg->setPreserve(true);
        bg->setContentSize(1280, 720);
        api().AttachDisplay(bg);
        bg->drawOrder = 40;
        auto child = kova::Node::create(api(), "child");
        api().AttachDisplay(child, "bg");
        child->drawOrder = 2;
        child->setPosition(30.0, 40.0);
        auto button = kova::Node::create(api(), "button");
        button->setContentSize(200, 100);
        button->setPosition(640.0, 360.0);
        button->onTouchUp = [this](std::optional<engine::Vec2>, kova::Node& n) { vm().assign("탭", n.id); };
        button->touchKinds.up = "testTap";
        api().AttachDisplay(button);
        api().touchManager().registNode(button);
        auto popup = kova::Node::create(api(), "popup");
        popup->setContentSize(1280, 720);
        popup->setPosition(640.0, 360.0);
        popup->touchPriority = 1;
        popup->perfectPriority = true;
        popup->onTouchUp = [this](std::optional<engine::Vec2>, kova::Node& n) { vm().assign("탭", n.id); };
        popup->touchKinds.up = "testTap";
        api().AttachDisplay(popup);
        api().touchManager().registNode(popup);
    }
    // A tap at the centre of the screen (engine coordinates), delivered on the next frames.
    void tapCentre() {
        api().input().dispatchTouches(engine::TouchPhase::Began, {{0, 640, 360}});
        api().input().dispatchTouches(engine::TouchPhase::Ended, {{0, 640, 360}});
        frames(2);
    }
    // The whole 1.5 s of the load's two timers.
    void loadFrames() { frames(95); }

    std::vector<std::string> messages;
    int mainSceneRuns = 0;

private:
    std::unique_ptr<PlayerWindow> window_;
};

}  // namespace commandtest
