// The showing record: what was written since the window was last cleared, its saved form, and a
// load writing it back through Add and AddMarkup.
#include "DialogFixture.h"

namespace {

using apitest::DialogTest;
using kova::MarkupRecord;
using kova::ShowingEntry;
using nlohmann::json;

TEST_F(DialogTest, TheRecordHoldsTextsAndMarkupButNotEqual) {
    useWindow();
    vm_.vars().set("대사", vm::Value("안녕"));
    dialog().Add(letters("\n"));
    dialog().AddMarkup(markup("색상", {"255", "0", "0"}));
    dialog().AddMarkup(markup("=", {"대사"}));
    dialog().AddMarkup(markup("클릭"));
    const json saved = dialog().savedShowingWords();
    EXPECT_EQ(saved, json::parse(R"([[1, ["\n"]],
        [2, {"name": "색상", "args": ["255", "0", "0"], "word": false}],
        [1, ["안", "녕"]],
        [2, {"name": "클릭", "args": [], "word": false}]])"));

    auto back = kova::showingFromJson(saved);
    ASSERT_TRUE((std::holds_alternative<std::vector<ShowingEntry>>(back)));
    EXPECT_EQ(kova::showingToJson(std::get<std::vector<ShowingEntry>>(back)), saved);

    // Cleared: a save meanwhile stores nothing; the next text starts a new record.
    dialog().AddMarkup(markup("클린"));
    EXPECT_EQ(dialog().savedShowingWords(), json::array());
    EXPECT_EQ(dialog().showingWords.size(), 5u);
    dialog().Add(letters("다음"));
    EXPECT_EQ(dialog().savedShowingWords(), json::parse(R"([[1, ["다", "음"]]])"));
}

TEST_F(DialogTest, ASavedRecordThatIsNotOneIsRefusedWithItsEntry) {
    const std::vector<std::pair<json, const char*>> bad = {
        {json::object(), "not a list"},
        {json::parse(R"([[1, ["a"]], [3, []]])"), "entry 2"},
        {json::parse(R"([[1, "a"]])"), "entry 1"},
        {json::parse(R"([[1, [1]]])"), "entry 1"},
        {json::parse(R"([[2, {"args": []}]])"), "entry 1"},
        {json::parse(R"([[2, {"name": "클릭", "args": [2]}]])"), "entry 1"},
        {json::parse(R"([[1]])"), "entry 1"},
    };
    for (const auto& [record, says] : bad) {
        auto r = kova::showingFromJson(record);
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << record.dump();
        EXPECT_NE(std::get<std::string>(r).find(says), std::string::npos) << std::get<std::string>(r);
    }
}

TEST_F(DialogTest, ALoadWritesTheRecordBackAndTheRestoredWaitGoesOnByATap) {
    useWindow();
    module("line", "body\n  markup 대사창나타남\n  text \"\\n\"\n  markup 색상 \"255\" \"0\" \"0\"\n"
                   "  markup = \"토크.대사\"\n  markup 클릭\n  call 로그(v=\"after\")\nend\n");
    vm_.vars().set("토크.대사", vm::Value("다시 한번"));
    vm_.call("line");
    frames(30);
    ASSERT_EQ(shown(), "다시 한번");
    const json saved = dialog().savedShowingWords();
    const auto waiting = dialog().savedCallstack();
    ASSERT_EQ(waiting, 1);

    // The load: the window and its record are cleared, the record written back, the wait given.
    api().ClearDisplay();
    EXPECT_EQ(dialog().background, nullptr);
    vm_.vars().set("토크.대사", vm::Value("바뀜"));  // "=" is not replayed: its letters are
    auto entries = std::get<std::vector<ShowingEntry>>(kova::showingFromJson(saved));
    dialog().replay(entries);
    EXPECT_EQ(dialog().savedShowingWords(), saved);
    EXPECT_TRUE(dialog().wait);
    EXPECT_TRUE(dialog().running);
    EXPECT_FALSE(dialog().callstack.pending());  // a replayed "클릭" outside a thread pauses none
    dialog().restoreWaits(waiting, std::nullopt);
    EXPECT_TRUE(dialog().allwords.empty());  // typed again from its first letter
    frames(30);
    EXPECT_EQ(shown(), "다시 한번");
    EXPECT_EQ(dialog().allwords[0].label->color, (std::array<double, 3>{255, 0, 0}));
    tap();
    EXPECT_EQ(log(), "after");
}

TEST_F(DialogTest, AnAnsweredWaitIsNotSaved) {
    useWindow();
    dialog().WaitConfig(true, 0.05);
    module("line", "body\n  text \"가\"\n  markup 클릭\n  markup 대사창사라짐\nend\n");
    vm_.call("line");
    EXPECT_EQ(dialog().savedCallstack(), 1);
    for (int f = 0; f < 20 && dialog().savedCallstack(); ++f) frames(1);
    EXPECT_FALSE(dialog().savedCallstack());  // the auto-advance answered it
    EXPECT_EQ(dialog().callstack.ref.index, 1);
    EXPECT_EQ(dialog().savedFrameStopCallstack(), 1);
    frames(2);
    EXPECT_FALSE(dialog().savedFrameStopCallstack());
}

}  // namespace
