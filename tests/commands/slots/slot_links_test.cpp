// Slots are read without following links: a slot folder, or a file in it, that is a link to a place
// outside the writable folder is a broken slot, refused without anything outside being opened; the
// slot picture behind a link is a stand-in. And what the slot commands tell the screens: the fault
// of a broken slot printed once, a save that did not land, a slot picture taken before the slot
// exists.
#include <sys/inotify.h>
#include <unistd.h>

#include <functional>

#include "LogCapture.h"
#include "SlotFixture.h"
#include "TempFolder.h"
#include "api/nodes/Sprite.h"
#include "engine/gfx/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace {

using commandtest::SlotTest;
namespace fs = std::filesystem;

class SlotLinks : public SlotTest {
protected:
    void SetUp() override {
        SlotTest::SetUp();
        saveSlotOne();
        if (HasFatalFailure()) return;
        fs::copy(slotPath("1"), outside_.path("slot"), fs::copy_options::recursive);
    }
    void freshBadSlot() {
        fs::remove_all(slotPath("bad"));
        fs::copy(slotPath("1"), slotPath("bad"), fs::copy_options::recursive);
    }
    // The slot file made a link to the same file of the copy outside.
    void linkFile(const std::string& file) {
        fs::remove(slotPath("bad", file));
        fs::create_symlink(outside_.path("slot/" + file), slotPath("bad", file));
    }
    // How many times anything in the copy outside was opened or read while `body` ran.
    int opensOutside(const std::function<void()>& body) {
        const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(fd, 0);
        EXPECT_GE(::inotify_add_watch(fd, outside_.path("slot").c_str(), IN_OPEN | IN_ACCESS), 0);
        body();
        int events = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                ++events;
        ::close(fd);
        return events;
    }
    std::string firstTouchFile() const {
        for (const auto& e : fs::directory_iterator(slotPath("1")))
            if (e.path().filename().string().starts_with("tu")) return e.path().filename().string();
        return "";
    }

    testing_support::TempFolder outside_;
};

TEST_F(SlotLinks, ALinkedSlotFolderOrFileIsABrokenSlotAndNothingOutsideIsOpened) {
    const std::string touch = firstTouchFile();
    ASSERT_FALSE(touch.empty());
    struct Case {
        std::string what;
        std::function<void()> link;
        std::string fault;
        double check;  // what 저장체크 gives: 1 while "info" reads
    };
    const std::vector<Case> cases = {
        {"the folder",
         [this] {
             fs::remove_all(slotPath("bad"));
             fs::create_directory_symlink(outside_.path("slot"), slotPath("bad"));
         },
         "the slot's folder cannot be opened", 0},
        {"info", [this] { linkFile("info"); }, "the file info is missing or unreadable", 0},
        {"p", [this] { linkFile("p"); }, "the file p is missing or unreadable", 1},
        {"loops", [this] { linkFile("loops"); }, "the file loops is missing or unreadable", 1},
        {"fns0", [this] { linkFile("fns0"); }, "the file fns0 is missing or unreadable", 1},
        {"hxvm_state", [this] { linkFile("hxvm_state"); }, "the file hxvm_state is missing or unreadable", 1},
        {"dialog", [this] { linkFile("dialog"); }, "the file dialog is missing or unreadable", 1},
        {touch, [this, touch] { linkFile(touch); }, "the file " + touch + " is missing or unreadable", 1},
    };
    for (const Case& c : cases) {
        freshBadSlot();
        c.link();
        printed.clear();
        messages.clear();
        vm().vars().eraseRaw("계속");
        const int opens = opensOutside([&] {
            runBody("  set 결과 = 저장체크(번호=\"bad\")\n  call 불러오기(번호=\"bad\")\n  set 계속 = 1\n");
        });
        EXPECT_EQ(opens, 0) << c.what;
        EXPECT_EQ(num("결과"), c.check) << c.what;
        EXPECT_EQ(num("계속"), 1) << c.what << ": the load was refused and the thread went on";
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_NE(messages[0].find(c.fault), std::string::npos) << c.what << ": " << messages[0];
        if (c.check == 0) {
            EXPECT_TRUE(printedLine("저장체크: 저장 bad을(를) 불러올 수 없습니다: " + c.fault)) << c.what;
        }
        frames(100);
        EXPECT_EQ(api().FindTimer("KOVA_Load_Clear"), nullptr) << c.what;
        EXPECT_EQ(num("단계"), 1) << c.what;
    }
    // The same slot without links loads.
    freshBadSlot();
    runBody("  call 불러오기(번호=\"bad\")\n");
    loadFrames();
    EXPECT_TRUE(printedLine("(Load called clear point)"));
    EXPECT_TRUE(dialog().callstack.pending());
}

TEST_F(SlotLinks, ASlotPictureBehindALinkDamagedOrMissingIsAStandInOfTheScreensSize) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"a link", [this] { linkFile("screenshot.png"); }, "save/bad/screenshot.png: not a plain file"},
        {"cut short",
         [this] {
             const std::string png = readText(slotPath("bad", "screenshot.png"));
             writeText(slotPath("bad", "screenshot.png"), png.substr(0, png.size() / 3));
         },
         "save/bad/screenshot.png"},
        {"missing", [this] { fs::remove(slotPath("bad", "screenshot.png")); }, "save/bad/screenshot.png: missing"},
    };
    int n = 0;
    for (const Case& c : cases) {
        freshBadSlot();
        c.spoil();
        testing_support::LogCapture log;
        std::shared_ptr<kova::Sprite> shown;
        const int opens = opensOutside([&] {
            shown = kova::Sprite::create(api(), "shot" + std::to_string(++n), "save/bad/screenshot.png", std::nullopt, true);
        });
        EXPECT_EQ(opens, 0) << c.what;
        ASSERT_NE(shown, nullptr) << c.what;
        ASSERT_NE(shown->sprite(), nullptr) << c.what;
        EXPECT_FALSE(shown->sprite()->empty()) << c.what;
        EXPECT_EQ(shown->sprite()->contentSize().width, 1280) << c.what;
        EXPECT_EQ(shown->sprite()->contentSize().height, 720) << c.what;
        EXPECT_TRUE(log.contains(c.line)) << c.what;
        EXPECT_TRUE(log.contains("a stand-in is shown")) << c.what;
    }
    // No slot folder: no picture at all.
    EXPECT_EQ(kova::Sprite::create(api(), "none", "save/9/screenshot.png", std::nullopt, true), nullptr);
    // A linked folder is no slot either, and is not opened.
    fs::remove_all(slotPath("bad"));
    fs::create_directory_symlink(outside_.path("slot"), slotPath("bad"));
    std::shared_ptr<kova::Sprite> shown;
    EXPECT_EQ(opensOutside([&] { shown = kova::Sprite::create(api(), "linked", "save/bad/screenshot.png", std::nullopt, true); }), 0);
    EXPECT_EQ(shown, nullptr);
}

TEST_F(SlotLinks, TheFaultOfABrokenSlotIsPrintedOnceUntilTheSlotChanges) {
    auto lines = [this](const std::string& part) {
        int n = 0;
        for (const auto& p : printed) n += p.find(part) != std::string::npos ? 1 : 0;
        return n;
    };
    freshBadSlot();
    writeText(slotPath("bad", "info"), "{not json");
    printed.clear();
    for (int i = 0; i < 3; ++i) runBody("  call 저장체크(번호=\"bad\")\n  call 저장체크(번호=9)\n");
    EXPECT_EQ(lines("저장체크: 저장 bad을(를) 불러올 수 없습니다: info: not JSON"), 1);
    EXPECT_EQ(lines("저장 9"), 0) << "an empty slot is no broken one";
    EXPECT_EQ(lines("저장체크: "), 1);

    // Another fault of the same slot is news; so is the old one again once the slot read whole.
    fs::remove(slotPath("bad", "info"));
    runBody("  call 저장체크(번호=\"bad\")\n  call 저장체크(번호=\"bad\")\n");
    EXPECT_EQ(lines("저장체크: 저장 bad을(를) 불러올 수 없습니다: the file info is missing or unreadable"), 1);
    freshBadSlot();
    runBody("  call 저장체크(번호=\"bad\")\n");
    writeText(slotPath("bad", "info"), "{not json");
    runBody("  call 저장체크(번호=\"bad\")\n");
    EXPECT_EQ(lines("info: not JSON"), 2);
}

TEST_F(SlotLinks, ACheckRightAfterASaveThatDidNotLandGivesZero) {
    const std::string oldDate = readJson(slotPath("1", "info"))["date"];
    struct Case {
        const char* what;
        const char* slot;
    };
    for (const Case& c : {Case{"over an old slot", "1"}, Case{"into an empty slot", "5"}}) {
        ctx().slotWriteStopAfter = 3;
        printed.clear();
        runBody(std::string("  call 저장(번호=") + c.slot + ")\n  set 저장체크.데이트 = \"\"\n  set 결과 = 저장체크(번호=" + c.slot +
                ")\n");
        EXPECT_EQ(num("결과"), 0) << c.what;
        EXPECT_EQ(var("저장체크.데이트"), vm::Value("")) << c.what;
        EXPECT_TRUE(printedLine(std::string("저장 ") + c.slot + ": stopped after 3 files")) << c.what;
        ctx().slotWriteStopAfter.reset();
    }
    // The old slot is still there for the next check, which waited for no save.
    runBody("  set 결과 = 저장체크(번호=1)\n");
    EXPECT_EQ(num("결과"), 1);
    EXPECT_EQ(var("저장체크.데이트"), vm::Value(oldDate));
    // A save that lands is found by the check right after it.
    runBody("  call 저장(번호=1)\n  set 저장체크.데이트 = \"\"\n  set 결과 = 저장체크(번호=1)\n");
    EXPECT_EQ(num("결과"), 1);
    EXPECT_EQ(var("저장체크.데이트").toText().size(), 19u);
}

TEST_F(SlotLinks, ASlotPictureTakenBeforeTheSlotsFirstSaveMakesItsFolder) {
    testing_support::LogCapture log;
    printed.clear();
    runBody("  call 스크린샷(파일명=\"save/5/screenshot.png\")\n  call 저장(번호=5)\n");
    EXPECT_FALSE(log.contains("not written")) << (log.lines().empty() ? "" : log.lines().back());
    EXPECT_FALSE(printedLine("not written"));
    EXPECT_GT(fs::file_size(slotPath("5", "screenshot.png")), 100u);
    EXPECT_TRUE(exists(slotPath("5", "info")));
    // The folders are made inside the writable folder only: a linked one is not gone through.
    fs::create_directory_symlink(outside_.path(), slotPath("6"));
    runBody("  call 스크린샷(파일명=\"save/6/screenshot.png\")\n");
    EXPECT_TRUE(printedLine("스크린샷 save/6/screenshot.png: save/6: a link; not written"));
    EXPECT_FALSE(exists(outside_.path("screenshot.png")));
}

}  // namespace
