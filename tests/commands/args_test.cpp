// The argument helpers that every family reads its arguments through.
#include "CommandFixture.h"
#include "api/Vocabulary.h"
#include "api/nodes/Node.h"
#include "commands/Args.h"

namespace {

using commands::Args;
using vm::Value;

// Plays a command named "테스트": its arguments are script variables called "테스트.<argument>", which
// the tests write directly and read back through Args. The node gives position and size readings
// something to work on.
class ArgsTest : public commandtest::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        node = kova::Node::create(api(), "n");
        node->setContentSize(100, 50);
        api().AttachDisplay(node);
    }
    // Takes the arguments back to unset between the cases of one test. An argument that a case
    // sets must be listed here, or its value leaks into the next case.
    void clearArgs() {
        for (const char* a : {"x", "y", "위치", "값", "색상", "반전", "플래그"}) vm().vars().eraseRaw(std::string("테스트.") + a);
    }
    void set(const char* arg, Value v) { vm().vars().set(std::string("테스트.") + arg, std::move(v)); }
    std::shared_ptr<kova::Node> node;
};

// The word is compared as it stands, without trimming, and neither true nor 1 counts as yes.
TEST(YesWord, OnlyTheExactYesIsYes) {
    EXPECT_TRUE(commands::isYes("예"));
    for (const Value& no : {Value("아니오"), Value(""), Value("예 "), Value(" 예"), Value(1.0), Value(true), Value()})
        EXPECT_FALSE(commands::isYes(no)) << no.toText();
}

// The rule's first number stands for a missing component, its second for one that is there but
// unreadable. So "0x10,,7" with {255, 9} gives 16, 9, 7: the empty middle piece is unreadable, not
// missing. Likewise "" is one unreadable piece and two missing ones, {5, 0, 0} under {0, 5}, while
// nil has all three missing. Pieces after the third are ignored.
TEST(Colour, EachCommandsRuleForMissingAndUnreadablePieces) {
    struct Case {
        Value text;
        commands::ColourRule rule;
        std::array<double, 3> expected;
    } cases[] = {
        {"255,0", {255, 255}, {255, 0, 255}},  // "이미지": a missing component counts 255
        {"255", {0, 0}, {255, 0, 0}},          // "입력필드": missing components count 0
        {"10,abc,30", {255, 0}, {10, 0, 30}},
        {" 1 , 2 , 3 ", {255, 255}, {1, 2, 3}},
        {"1,2,3,4", {255, 255}, {1, 2, 3}},
        {"0x10,,7", {255, 9}, {16, 9, 7}},
        {128.0, {255, 255}, {128, 255, 255}},  // a number is one piece
        {"", {0, 5}, {5, 0, 0}},
        {Value(), {255, 255}, {255, 255, 255}},
    };
    for (const auto& c : cases) EXPECT_EQ(commands::colourOf(c.text, c.rule), c.expected) << c.text.toText();
}

// Only the three exact words mirror; the same two halves in the other order, "좌우상하", do nothing.
TEST(Flip, MirrorWords) {
    struct Case {
        Value text;
        bool h, v;
    } cases[] = {{"좌우", true, false}, {"상하", false, true}, {"상하좌우", true, true}, {"좌우상하", false, false},
                 {"", false, false},    {1.0, false, false}};
    for (const auto& c : cases) {
        auto f = commands::flipOf(c.text);
        EXPECT_EQ(f.horizontal, c.h) << c.text.toText();
        EXPECT_EQ(f.vertical, c.v) << c.text.toText();
    }
}

// One readable number among x and y is enough to drop 위치 altogether: x "abc" with y "7" gives (0,
// 7) although "왼쪽상단" is written. Only when neither reads as a number does the keyword count, with
// the centre as its default.
TEST_F(ArgsTest, XAndYWinOverPositionAsSoonAsEitherIsANumber) {
    struct Case {
        const char* what;
        Value x, y, position;
        std::optional<std::pair<double, double>> xy;  // none: the 위치 keyword is used
        Value keyword;
    } cases[] = {
        {"x alone, the other counts 0", "100", Value(), "오른쪽하단", std::pair(100.0, 0.0), {}},
        {"a numeric y alone", Value(), 50.0, Value(), std::pair(0.0, 50.0), {}},
        {"x not a number: 위치", "abc", Value(), "왼쪽상단", std::nullopt, "왼쪽상단"},
        {"x not a number, y numeric", "abc", "7", "왼쪽상단", std::pair(0.0, 7.0), {}},
        {"an empty x is no number", "", Value(), "640,100", std::nullopt, "640,100"},
        {"neither and no 위치: the centre", Value(), Value(), Value(), std::nullopt, "화면중앙"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearArgs();
        // A nil in the table means the argument is not written at all, so it is skipped rather
        // than set.
        if (!c.x.isNil()) set("x", c.x);
        if (!c.y.isNil()) set("y", c.y);
        if (!c.position.isNil()) set("위치", c.position);
        commands::Position p = Args(vm(), "테스트").position();
        EXPECT_EQ(p.xy, c.xy);
        if (!c.xy) {
            EXPECT_EQ(p.keyword, c.keyword);
            // The keyword is turned into a point for a given node, so the expected value is worked
            // out on the same node.
            EXPECT_EQ(p.on(*node), kova::StrEnumToPos(*node, c.keyword));
        }
    }
    clearArgs();
    set("x", 30.0);
    Args(vm(), "테스트").position().apply(*node);
    EXPECT_EQ(node->position(), std::pair(30.0, 0.0));
}

TEST_F(ArgsTest, NumbersWithAFallbackAndYesArguments) {
    // One Args serves the whole test: it reads the variables at each call, so every set() below
    // shows in the next reading.
    Args a(vm(), "테스트");
    EXPECT_EQ(a.numberOr("값", "7", -1), 7) << "unset: the handler's default, read as a number";
    set("값", "abc");
    EXPECT_EQ(a.numberOr("값", "7", -1), -1) << "not a number: the command's fallback";
    EXPECT_EQ(a.optionalNumber("값"), std::nullopt);
    EXPECT_THROW(a.number("값", 0), vm::ScriptError) << "the strict reading fails the command";
    set("값", " 0x10 ");
    // Surrounding spaces and hexadecimal are accepted in numbers, unlike the exact match for 예.
    EXPECT_EQ(a.numberOr("값", "7", -1), 16);

    EXPECT_TRUE(a.yes("플래그", true)) << "unset: the handler's default";
    EXPECT_FALSE(a.yes("플래그"));
    // Three underscores before the full name mark the project default. It stays set through the
    // next two checks, so they also show that a written value, even an empty one, wins over it.
    vm().vars().set("___테스트.플래그", "예");
    EXPECT_TRUE(a.yes("플래그")) << "the project default";
    set("플래그", "아니오");
    EXPECT_FALSE(a.yes("플래그", true)) << "written: any word but 예 is no";
    set("플래그", "");
    EXPECT_FALSE(a.yes("플래그", true)) << "the written empty text is a value";
    vm().vars().eraseRaw("___테스트.플래그");
}

// The setting counts y from the top and the anchor from the bottom, so y becomes 1 - y: "1,0.25"
// gives (1, 0.75). A missing or unreadable piece leaves 0.5 on its own axis only, as "abc,0.3"
// shows with (0.5, 0.7).
TEST_F(ArgsTest, TheAnchorOfNewNodesComesFromTheSettingWithYCountedFromTheTop) {
    struct Case {
        Value setting;
        std::pair<double, double> anchor;
    } cases[] = {
        {Value(), {0.5, 0.5}}, {"0,0", {0, 1}},       {"1,0.25", {1, 0.75}},
        {"0.2", {0.2, 0.5}},   {"abc,0.3", {0.5, 0.7}}, {"", {0.5, 0.5}},
    };
    for (const auto& c : cases) {
        vm().vars().set("설정.이미지중심", c.setting);
        auto [ax, ay] = commands::imageAnchor(vm());
        EXPECT_DOUBLE_EQ(ax, c.anchor.first) << c.setting.toText();
        EXPECT_DOUBLE_EQ(ay, c.anchor.second) << c.setting.toText();
    }
    // Back to nil, so that the project default is what gets read; its y of 1 from the top becomes
    // 0.
    vm().vars().set("설정.이미지중심", Value());
    vm().vars().set("___설정.이미지중심", "0,1");
    EXPECT_EQ(commands::imageAnchor(vm()), std::pair(0.0, 0.0)) << "a project default of the setting counts";
}

// The layer and priority numbers are pinned here, so changing a constant fails this test.
// Interface nodes rank above the click wait, 60000 to 55000, and the optional second argument
// replaces the layer.
TEST_F(ArgsTest, TheInterfaceLayerAndTheEffectNames) {
    commands::putOnInterfaceLayer(*node);
    EXPECT_EQ(node->zOrder, 9999999);
    EXPECT_EQ(node->touchPriority, commands::GUI_PRIORITY);
    EXPECT_EQ(commands::GUI_PRIORITY, 60000);
    EXPECT_EQ(commands::CLICK_WAIT_PRIORITY, 55000);
    commands::putOnInterfaceLayer(*node, 99);
    EXPECT_EQ(node->zOrder, 99);

    EXPECT_NE(commands::entryEffect("페이드"), nullptr);
    // An unknown name, an empty text or a number gives null, so a caller has to check before using
    // the effect.
    EXPECT_EQ(commands::entryEffect("흔들기"), nullptr);
    EXPECT_EQ(commands::entryEffect(1.0), nullptr);
    EXPECT_NE(commands::exitEffect("업페이드"), nullptr);
    EXPECT_EQ(commands::exitEffect(""), nullptr);
}

// The second parameter is the size used while the argument is unset. A keyword scales both axes
// alike; a pair gives one factor for each axis.
TEST_F(ArgsTest, SizeReadsKeywordsAndScaleFactors) {
    Args a(vm(), "테스트");
    EXPECT_EQ(a.scale(*node, "원본크기", "값"), std::pair(1.0, 1.0));
    set("값", "두배");
    EXPECT_EQ(a.scale(*node, "원본크기", "값"), std::pair(2.0, 2.0));
    set("값", "0.5,3");
    EXPECT_EQ(a.scale(*node, "원본크기", "값"), std::pair(0.5, 3.0));
}

}  // namespace
