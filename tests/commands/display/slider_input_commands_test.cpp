// "슬라이더", "슬라이더값", "입력필드" and "입력필드가져오기" through their libdef macros on the
// offscreen GL fixture.
#include <string>
#include <utility>
#include <vector>

#include "DisplayCommandFixture.h"
#include "api/nodes/Slider.h"
#include "api/nodes/TextInput.h"
#include "engine/scene/Slider.h"
#include "engine/text/TextInput.h"

namespace {

using apitest::kBlue;
using apitest::kGreen;
using apitest::kRed;

// Each test runs script lines with runBody and then checks what the macros left behind: the node
// registered under an id, a script variable, or a message box. The slider and entry field tests
// walk tables of arguments that reuse one id, so every round replaces the node of the round
// before. Message boxes never open here, because services() redirects them into boxes, which keeps
// its entries until a test clears it. Sliders need their three pictures registered before the
// script runs, otherwise the call ends in messages and no node.
class SliderInputCommands : public commandtest::DisplayCommandTest {
protected:
    // The callback receives the text first, but the pair is stored title first, so expected boxes
    // must be written in that order.
    commands::CommandLibrary::Services services() override {
        commands::CommandLibrary::Services s;
        s.title = "코바 게임";
        s.messageBox = [this](const std::string& text, const std::string& title) { boxes.emplace_back(title, text); };
        return s;
    }
    // The default pictures: a 100 x 10 track and fill, a 10 x 20 thumb.
    void defaultPictures() {
        picture("코바/UI/sliderTrack2.png", kRed, 100, 10);
        picture("코바/UI/sliderProgress2.png", kGreen, 100, 10);
        picture("코바/UI/sliderThumb.png", kBlue, 10, 20);
    }
    std::shared_ptr<kova::Slider> slider(const std::string& id) { return node<kova::Slider>(id); }

    std::vector<std::pair<std::string, std::string>> boxes;  // title, text
};

// Unreadable numbers count as 0, and giving only x puts y at 0 instead of the centre 360. Flags
// accept "예" alone as yes: GUI="yes" leaves z and priority at 0, and 읽기전용=1 leaves the slider
// enabled. An empty 스크린샷노출 counts as no.
TEST_F(SliderInputCommands, ASliderWithItsValuePlaceAndFlags) {
    defaultPictures();
    struct Case {
        const char* args;
        double value;
        std::pair<double, double> at;
        double z, priority;
        bool inScreenShots, enabled;
    } cases[] = {
        {"값=\"40\"", 40, {640, 360}, 0, 0, true, true},
        {"값=\"abc\", x=\"10\"", 0, {10, 0}, 0, 0, true, true},
        {"값=70, 위치=\"100,200\", GUI=\"예\", 스크린샷노출=\"아니오\", 읽기전용=\"예\"", 70, {100, 200}, 9999999, 60000,
         false, false},
        {"GUI=\"yes\", 스크린샷노출=\"\", 읽기전용=1", 0, {640, 360}, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        runBody("  call 슬라이더(아이디=\"s\", " + std::string(c.args) + ")\n");
        auto s = slider("s");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getValue(), c.value);
        EXPECT_EQ(s->position(), c.at);
        EXPECT_EQ(s->zOrder, c.z);
        EXPECT_EQ(s->touchPriority, c.priority);
        EXPECT_EQ(s->includeScreenShot, c.inScreenShots);
        EXPECT_EQ(s->slider()->isEnabled(), c.enabled);
    }
    // Without an id nothing is put up and no message appears; the single registered node is the
    // "s" of the last round.
    runBody("  call 슬라이더(값=50)\n");
    EXPECT_EQ(api()._regist_.Display.size(), 1u);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SliderInputCommands, SliderPicturesThatCannotBeLoadedShowTheMessagesAndMakeNoNode) {
    picture("track.png", kRed, 100, 10);
    // The message names all three pictures, including the track that does exist and the default
    // thumb the script never mentioned.
    const std::string text =
        "슬라이더를 로딩할 수 없습니다. \n이미지 이름 : track.png\n이미지 이름 : 없음.png\n이미지 이름 : 코바/UI/sliderThumb.png";
    const std::string clean = "엔진에 이미지가 정상적으로 포함되어 있다면 '클린 테스트'를 진행해주시기 바랍니다.";
    runBody("  call 슬라이더(아이디=\"s\", 빈칸이미지=\"track.png\", 채움이미지=\"없음.png\")\n");
    EXPECT_EQ(slider("s"), nullptr);
    using Box = std::pair<std::string, std::string>;
    EXPECT_EQ(boxes, (std::vector<Box>{{"코바 게임", text}, {"코바 게임", clean}}));

    boxes.clear();
    // An exported game gets only the first message; the hint about a clean test is left out.
    library().context().exported = true;
    runBody("  call 슬라이더(아이디=\"s\", 빈칸이미지=\"track.png\", 채움이미지=\"없음.png\")\n");
    EXPECT_EQ(boxes, (std::vector<Box>{{"코바 게임", text}}));
}

TEST_F(SliderInputCommands, TheValueFollowsThePlayersDragEvenBehindABlocker) {
    defaultPictures();
    runBody("  call 슬라이더(아이디=\"s\", 값=20)\n  call 이전터치막기(아이디=\"막\")\n"
            "  set 처음 = 슬라이더값(아이디=\"s\")\n");
    EXPECT_EQ(num("처음"), 20);
    auto& in = api().input();
    // The drag covers 80 px of a 100 px track and stops near its right end, hence a value above
    // 80.
    in.dispatchTouches(engine::TouchPhase::Began, {{0, 600, 360}});
    in.dispatchTouches(engine::TouchPhase::Moved, {{0, 680, 360}});
    in.dispatchTouches(engine::TouchPhase::Ended, {{0, 680, 360}});
    frames(2);
    // A node that is no slider and an id nobody holds both read as the number 0.
    runBody("  set 끝 = 슬라이더값(아이디=\"s\")\n  set 없음 = 슬라이더값(아이디=\"막\")\n"
            "  set 없음2 = 슬라이더값(아이디=\"없는\")\n");
    EXPECT_GT(num("끝"), 80);
    EXPECT_EQ(slider("s")->value, 20);  // the field keeps what the script set
    EXPECT_EQ(var("없음"), vm::Value(0.0));
    EXPECT_EQ(var("없음2"), vm::Value(0.0));
}

// Missing or unreadable colour pieces become 0, so "x,9" gives 0, 9, 0, while no colour at all
// gives white. Limits that are negative or not numbers become 0. Only "예" turns the password mode
// on; "네" does not.
TEST_F(SliderInputCommands, AnEntryFieldWithItsLimitColourAndText) {
    struct Case {
        const char* args;
        std::array<double, 3> colour;
        int limit;
        bool password;
    } cases[] = {
        {"색상=\"255\"", {255, 0, 0}, 0, false},
        {"색상=\"x,9\", 길이제한=\"abc\"", {0, 9, 0}, 0, false},
        {"길이제한=\"4\", 패스워드=\"예\"", {255, 255, 255}, 4, true},
        {"길이제한=-2, 패스워드=\"네\"", {255, 255, 255}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        runBody("  call 입력필드(아이디=\"f\", 내용=\"처음\", " + std::string(c.args) + ")\n");
        auto f = node<kova::TextInput>("f");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->color, c.colour);
        EXPECT_EQ(f->holder, "무엇을 입력할까요?");
        EXPECT_EQ(f->engineInput()->maxLength(), c.limit);
        EXPECT_EQ(f->engineInput()->passwordMode(), c.password);
        EXPECT_EQ(f->position(), std::pair(640.0, 360.0));
    }
    runBody("  call 입력필드(아이디=\"g\", 라벨=\"이름\", x=5, GUI=\"예\")\n");
    auto g = node<kova::TextInput>("g");
    EXPECT_EQ(g->holder, "이름");
    EXPECT_EQ(g->position(), std::pair(5.0, 0.0));
    EXPECT_EQ(g->zOrder, 9999999);
    EXPECT_EQ(g->touchPriority, 60000);

    node<kova::TextInput>("f")->setString("바뀜");  // as typing does
    // The command returns the text held now, not the one the script began with, and the number 0
    // for an unknown id.
    runBody("  set 글 = 입력필드가져오기(아이디=\"f\")\n  set 없음 = 입력필드가져오기(아이디=\"없는\")\n");
    EXPECT_EQ(var("글"), vm::Value("바뀜"));
    EXPECT_EQ(var("없음"), vm::Value(0.0));
}

}  // namespace
