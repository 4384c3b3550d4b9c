// "대사창수정": the start shape of a new id, the pair, colour and list rules, edits in place, and a
// failing argument that leaves the record as it was.
#include "ReadingFixture.h"

namespace {

using commandtest::ReadingTest;
using kova::ColorList;
using kova::DialogConfig;

// The commands are run as script text and the records are then read through the dialog, so parsing
// of the arguments is covered too.
class DialogConfigCommand : public ReadingTest {
protected:
    // Returns the shared record itself and not a copy, so a pointer fetched before an edit shows
    // the values after it. It is null for an unknown id.
    std::shared_ptr<DialogConfig> config(const std::string& id) { return dialog().config(id); }
    void edit(const std::string& args) { runBody("  call 대사창수정(" + args + ")\n"); }
};

// Apart from the position given here, the values match the library's talk record, such as the
// width of the screen less 20 and the name window 270 below the screen height. The letter rate is
// the exception: 0.08 here against 0.02 there.
TEST_F(DialogConfigCommand, ANewIdStartsFromTheTalkShapeWithItsOwnLetterRate) {
    edit("아이디=\"해솔\", 위치=\"0,700\"");
    auto c = config("해솔");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->x, 0);
    EXPECT_EQ(c->y, 700);
    EXPECT_EQ(c->width, apitest::kW - 20);
    EXPECT_EQ(c->height, 250);
    EXPECT_EQ(c->text_rate, 0.08);
    EXPECT_EQ(c->background_color, (ColorList{60, 60, 60, 122}));
    EXPECT_EQ(c->keyName, 59);
    EXPECT_EQ(c->effectSec, 0.25);
    EXPECT_EQ(c->name.y, apitest::kH - 270);
    EXPECT_EQ(c->name.text_size, 30);
    EXPECT_EQ(c->cursor.anim, std::optional<std::string>(""));
    // Optional fields that no argument set must stay absent and not turn into 0.
    EXPECT_FALSE(c->size);
    EXPECT_FALSE(c->marginX);
    const auto saved = c->toJson();
    EXPECT_TRUE(saved.contains("name") && saved.contains("linkBlock") && saved.contains("cursor"));
}

TEST_F(DialogConfigCommand, WithoutAnIdNothingIsMade) {
    const auto before = dialog().configs.size();
    edit("위치=\"0,700\"");
    EXPECT_EQ(dialog().configs.size(), before);
}

// One row of the table below: args is appended to the id in the command, and check looks at the
// talk record after that single edit. The text in what labels a failure.
struct Rule {
    const char* what;
    std::string args;
    std::function<void(const DialogConfig&)> check;
};

// The rules separate three outcomes that are easy to mix up: an omitted part or argument keeps the
// old value, a part that is no number may remove the field, and some fields fall back to a fixed
// value instead.
TEST_F(DialogConfigCommand, ArgumentFormsOnTheTalkRecord) {
    const std::vector<Rule> rules = {
        {"a pair of one part keeps the second field", "위치=\"5\"",
         [](const DialogConfig& c) { EXPECT_EQ(c.x, 5); EXPECT_EQ(c.y, apitest::kH - 10); }},
        {"a part that is no number leaves the field absent", "영역=\"넓게,100\"",
         [](const DialogConfig& c) { EXPECT_FALSE(c.width); EXPECT_EQ(c.height, 100); }},
        {"a colour of three keeps the alpha", "색상=\"1,2,3\"",
         [](const DialogConfig& c) { EXPECT_EQ(c.background_color, (ColorList{1, 2, 3, 122})); }},
        {"a fourth part of letters leaves the alpha absent", "색상=\"1,2,3,반\"",
         [](const DialogConfig& c) { EXPECT_EQ(c.background_color, (ColorList{1, 2, 3})); }},
        {"a list is padded with 0", "폰트외곽선=\"0,0,0\"",
         [](const DialogConfig& c) { EXPECT_EQ(c.text_outline, (kova::EffectList{0, 0, 0, 0, 0})); }},
        {"a shadow of six", "폰트그림자=\"1,2,3,4,5,6,7\"",
         [](const DialogConfig& c) { EXPECT_EQ(c.text_shadow, (kova::EffectList{1, 2, 3, 4, 5, 6})); }},
        {"시간 of letters leaves the rate", "시간=\"빠르게\"", [](const DialogConfig& c) { EXPECT_EQ(c.text_rate, 0.02); }},
        {"시간 0.001 sets it", "시간=0.001", [](const DialogConfig& c) { EXPECT_EQ(c.text_rate, 0.001); }},
        {"폰트크기 of letters removes the size", "폰트크기=\"크게\"", [](const DialogConfig& c) { EXPECT_FALSE(c.size); }},
        {"폰트크기 omitted keeps the size", "폰트=\"나눔\"",
         [](const DialogConfig& c) { EXPECT_EQ(c.size, 33); EXPECT_EQ(c.font, std::optional<std::string>("나눔")); }},
        {"numbers with fallbacks", "행간=\"넓게\", 효과시간=\"길게\", 키입력=\"엔터\"",
         [](const DialogConfig& c) { EXPECT_EQ(c.lineGap, 0); EXPECT_EQ(c.effectSec, 0.25); EXPECT_EQ(c.keyName, 59); }},
        {"texts", "효과=3, 애니메이션=\"춤\", 효과음=\"tick.ogg\"",
         [](const DialogConfig& c) {
             // The argument was the number 3, which a text field stores as the text "3".
             EXPECT_EQ(c.effect, std::optional<std::string>("3"));
             EXPECT_EQ(c.text_anim, std::optional<std::string>("춤"));
             EXPECT_EQ(c.sound, std::optional<std::string>("tick.ogg"));
         }},
        {"name window", "이름창위치=\"20\", 이름창폰트크기=24, 이름창폰트색상=\"9,9,9\"",
         [](const DialogConfig& c) {
             EXPECT_EQ(c.name.x, 20);
             // "20" is a pair of one part, so y keeps the value it had from the library.
             EXPECT_EQ(c.name.y, apitest::kH - 270);
             EXPECT_EQ(c.name.text_size, 24);
             // Three parts were given; the alpha of 255 comes from the colour already in the
             // record.
             EXPECT_EQ(c.name.text_color, (ColorList{9, 9, 9, 255}));
         }},
        {"link blocks", "연결색상=\"1,2,3,4\", 연결넓이맞춤=\"아니오\", 연결이미지=\"b.png\"",
         [](const DialogConfig& c) {
             // All four parts are given, since the talk record has no link colour that could
             // supply a missing alpha.
             EXPECT_EQ(c.linkBlock.color, (ColorList{1, 2, 3, 4}));
             EXPECT_EQ(c.linkBlock.fitWidth, false);
             EXPECT_EQ(c.linkBlock.unselect, std::optional<std::string>("b.png"));
         }},
        {"cursor", "커서크기=\"8,\", 커서이미지=\"c.png\"",
         [](const DialogConfig& c) {
             EXPECT_EQ(c.cursor.width, 8);
             // The comma matters. "8," has a second part that is empty and so no number, which
             // removes the height, while "8" alone would keep it.
             EXPECT_FALSE(c.cursor.height);
             EXPECT_EQ(c.cursor.sprite, std::optional<std::string>("c.png"));
         }},
    };
    for (const auto& rule : rules) {
        // Fetched anew in every round, because the initialisation at the end of the loop stores
        // the library's records again.
        auto c = config("대화");
        ASSERT_TRUE(c);
        // The library's record has no size of its own. Setting one here makes it possible to tell
        // a size that was kept from one that was removed.
        c->size = 33;
        edit("아이디=\"대화\", " + rule.args);
        // Compares the pointers, not the contents. An edit that stored a new record in place of
        // the old one would leave other holders of the record with outdated values.
        EXPECT_EQ(config("대화"), c) << rule.what << ": the stored record itself is edited";
        SCOPED_TRACE(rule.what);
        rule.check(*c);
        EXPECT_TRUE(printed.empty()) << rule.what;
        library().init();  // the library's records again
        printed.clear();
    }
}

// Each argument alone on the library's "대화" record: the record afterwards is the one before with
// exactly these fields changed, so no argument reaches a neighbour's field or leaves its own.
TEST_F(DialogConfigCommand, EveryArgumentSetsItsOwnFieldAndNoOther) {
    using nlohmann::json;
    // Each row pairs an argument with the JSON it should change. Nested rows name only the inner
    // keys that differ, as the patch below merges objects key by key and replaces arrays whole. A
    // new argument of the command needs a row here.
    const std::vector<std::pair<std::string, json>> rows = {
        {"위치=\"11,12\"", {{"x", 11}, {"y", 12}}},
        {"영역=\"13,14\"", {{"width", 13}, {"height", 14}}},
        {"여백=\"15,16\"", {{"marginX", 15}, {"marginY", 16}}},
        {"행간=17", {{"lineGap", 17}}},
        {"효과=\"흐림\"", {{"effect", "흐림"}}},
        {"효과시간=0.5", {{"effectSec", 0.5}}},
        {"나타남애니메이션=\"등장\"", {{"appearAnim", "등장"}}},
        {"사라짐애니메이션=\"퇴장\"", {{"disappearAnim", "퇴장"}}},
        {"색상=\"1,2,3,4\"", {{"background_color", {1, 2, 3, 4}}}},
        {"이미지=\"창.png\"", {{"path", "창.png"}}},
        {"폰트=\"나눔\"", {{"font", "나눔"}}},
        {"폰트색상=\"5,6,7,8\"", {{"text_color", {5, 6, 7, 8}}}},
        {"폰트크기=40", {{"size", 40}}},
        {"효과음=\"tick.ogg\"", {{"sound", "tick.ogg"}}},
        {"폰트외곽선=\"1,2,3,4,5\"", {{"text_outline", {1, 2, 3, 4, 5}}}},
        {"폰트그림자=\"1,2,3,4,5,6\"", {{"text_shadow", {1, 2, 3, 4, 5, 6}}}},
        {"폰트글로우=\"1,2,3,4\"", {{"text_outglow", {1, 2, 3, 4}}}},
        {"키입력=60", {{"keyName", 60}}},
        {"시간=0.03", {{"text_rate", 0.03}}},
        {"애니메이션=\"춤\"", {{"text_anim", "춤"}}},
        {"커서이미지=\"c.png\"", {{"cursor", {{"sprite", "c.png"}}}}},
        {"커서크기=\"21,22\"", {{"cursor", {{"width", 21}, {"height", 22}}}}},
        {"커서색상=\"9,8,7,6\"", {{"cursor", {{"color", {9, 8, 7, 6}}}}}},
        {"커서애니메이션=\"깜빡\"", {{"cursor", {{"anim", "깜빡"}}}}},
        {"이름창위치=\"31,32\"", {{"name", {{"x", 31}, {"y", 32}}}}},
        {"이름창영역=\"33,34\"", {{"name", {{"width", 33}, {"height", 34}}}}},
        {"이름창색상=\"1,1,1,1\"", {{"name", {{"background_color", {1, 1, 1, 1}}}}}},
        {"이름창이미지=\"n.png\"", {{"name", {{"path", "n.png"}}}}},
        {"이름창폰트=\"궁서\"", {{"name", {{"font", "궁서"}}}}},
        {"이름창폰트크기=25", {{"name", {{"text_size", 25}}}}},
        {"이름창폰트색상=\"2,2,2,2\"", {{"name", {{"text_color", {2, 2, 2, 2}}}}}},
        {"이름창폰트외곽선=\"1,2,3,4,5\"", {{"name", {{"text_outline", {1, 2, 3, 4, 5}}}}}},
        {"이름창폰트그림자=\"1,2,3,4,5,6\"", {{"name", {{"text_shadow", {1, 2, 3, 4, 5, 6}}}}}},
        {"이름창폰트글로우=\"1,2,3,4\"", {{"name", {{"text_outglow", {1, 2, 3, 4}}}}}},
        {"연결이미지=\"u.png\"", {{"linkBlock", {{"unselect", "u.png"}}}}},
        {"연결선택시이미지=\"s.png\"", {{"linkBlock", {{"select", "s.png"}}}}},
        {"연결색상=\"3,3,3,3\"", {{"linkBlock", {{"color", {3, 3, 3, 3}}}}}},
        {"연결넓이맞춤=\"예\"", {{"linkBlock", {{"fitWidth", true}}}}},
        {"연결선택효과음=\"l.ogg\"", {{"linkBlock", {{"linkSound", "l.ogg"}}}}},
    };
    for (const auto& [args, changes] : rows) {
        // A JSON snapshot and not the shared pointer, because the edit changes the record in place
        // and would change what a pointer shows.
        const json before = config("대화")->toJson();
        json want = before;
        // For 커서크기="21,22" the patch sets width and height inside the cursor object and leaves its
        // anim and color as they were.
        want.merge_patch(changes);
        // A row that repeats the current value would pass even if the argument were ignored. This
        // is why the key is 60 and not the 59 already stored.
        ASSERT_NE(want, before) << args << ": the row must change something";
        edit("아이디=\"대화\", " + args);
        // The whole record is compared, so a value written into a neighbouring field fails just as
        // a missing one does.
        EXPECT_EQ(config("대화")->toJson(), want) << args;
        EXPECT_TRUE(printed.empty()) << args;
        // Restores the library's values, so that one row's change is not part of the next row's
        // starting point.
        library().init();
        printed.clear();
    }
}

TEST_F(DialogConfigCommand, AFailingArgumentLeavesTheRecordUntouched) {
    // Each argument fails for a different reason: a colour without an alpha to fall back on, a
    // number where a pair is expected, and a number where a list is expected.
    const std::vector<std::pair<const char*, std::string>> failing = {
        {"a link colour of three with no colour to keep", "연결색상=\"1,2,3\""},
        {"a pair given as a bare number", "영역=5"},
        {"a list given as a bare number", "폰트외곽선=5"},
    };
    for (const auto& [what, args] : failing) {
        auto c = config("대화");
        const auto before = c->toJson();
        // The position and colour are valid and stand before the failing argument. They must not
        // reach the record either, so every argument has to be read before the first field is
        // written.
        edit("아이디=\"대화\", 위치=\"1,2\", 색상=\"9,9,9,9\", " + args);
        EXPECT_FALSE(printed.empty()) << what << ": the failure is printed";
        // No initialisation follows in this loop: the record has to be unchanged, and the next row
        // starts from it.
        EXPECT_EQ(c->toJson(), before) << what;
        printed.clear();

        // The same failure on an id that does not exist yet. A record stored before its arguments
        // were read would be left behind half filled.
        edit("아이디=\"새창\", 위치=\"1,2\", " + args);
        EXPECT_FALSE(config("새창")) << what << ": a new id is not stored";
        printed.clear();
    }
}

// The library's monologue has no name window values, so there is no alpha to keep and three parts
// fail. The talk record has a name colour, which is why three parts are enough there.
TEST_F(DialogConfigCommand, NameColoursOfTheMonologueNeedFourParts) {
    edit("아이디=\"독백\", 이름창색상=\"1,2,3\"");
    EXPECT_TRUE(printedLine("이름창색상"));
    EXPECT_FALSE(config("독백")->name.background_color);
    printed.clear();
    // The same argument with a fourth part succeeds, so the failure above came from the missing
    // alpha and not from the monologue refusing name colours.
    edit("아이디=\"독백\", 이름창색상=\"1,2,3,4\"");
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(config("독백")->name.background_color, (ColorList{1, 2, 3, 4}));
}

// The first dialogue is shown and tapped through before the edit, so the window has already been
// built once from the old values.
TEST_F(DialogConfigCommand, AnEditOfTheRecordInUseShowsAtTheNextBuild) {
    runBody("  call 대화(내용=\"가\")\n");
    tap();
    tap();
    edit("아이디=\"대화\", 위치=\"100,500\"");
    // The second dialogue names no settings of its own. Its window can stand at 100, 500 only if
    // it was laid out again from the edited record.
    runBody("  call 대화(내용=\"나\")\n");
    ASSERT_TRUE(dialog().background);
    EXPECT_EQ(dialog().background->position(), std::make_pair(100.0, 500.0));
}

}  // namespace
