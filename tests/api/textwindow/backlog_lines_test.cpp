// Backlog lines: collecting, committing, the limit, the two-stage names, its configuration records.
#include <variant>

#include "ApiFixture.h"
#include "api/textwindow/Backlog.h"

namespace {

using apitest::ApiTest;
using kova::Backlog;
using kova::BacklogConfig;

// Checks the backlog's stored text without showing it. Text gathers in pending until commitString
// turns it into an entry of logdatas, which takes the current name and is cut to the configured
// limit. Names pass through two stages, so an entry carries the name set before the latest one.
// The later tests read and write the configuration as JSON, where reading gives either a
// configuration or a message saying what is wrong.
class BacklogLines : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        backlog_ = std::make_unique<Backlog>(api());
    }
    void TearDown() override {
        // The backlog was built on the api and keeps a hook in it, so it has to go before the
        // fixture takes the api down.
        backlog_.reset();
        ApiTest::TearDown();
    }
    // Types the text letter by letter and commits it.
    void line(const std::string& text) {
        // A char is one byte, so a Korean letter in UTF-8 arrives as three separate pieces. The
        // pending text must join them again without a change.
        for (char c : text) backlog_->addPendingString(std::string(1, c));
        backlog_->commitString();
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& e : backlog_->logdatas) out.push_back(e.text);
        return out;
    }
    std::unique_ptr<Backlog> backlog_;
};

TEST_F(BacklogLines, TheLimitDropsTheOldestEntries) {
    ASSERT_EQ(backlog_->config().logLimit, 10);
    // Eleven lines against a limit of 10: the eleventh pushes out "line1".
    for (int i = 1; i <= 11; ++i) line("line" + std::to_string(i));
    ASSERT_EQ(backlog_->logdatas.size(), 10u);
    EXPECT_EQ(backlog_->logdatas.front().text, "line2");
    EXPECT_EQ(backlog_->logdatas.back().text, "line11");

    BacklogConfig three;
    three.logLimit = 3;
    // A lower limit takes effect at once and not with the next commit: ten entries become the
    // newest three.
    backlog_->setConfig(three);
    EXPECT_EQ(texts(), (std::vector<std::string>{"line9", "line10", "line11"}));
    EXPECT_EQ(backlog_->config().logLimit, 3);
}

TEST_F(BacklogLines, ALineBreakAloneIsStoredButNothingIsNot) {
    line("\n");
    // Empty pieces leave nothing to commit, so no entry appears, whereas a single line break does
    // count as text.
    backlog_->addPendingString("");
    backlog_->addPendingString("");
    backlog_->commitString();
    line("\n그날은");
    EXPECT_EQ(texts(), (std::vector<std::string>{"\n", "\n그날은"}));
    EXPECT_TRUE(backlog_->pending.empty());
}

TEST_F(BacklogLines, ACommittedLineTakesTheNameGivenBeforeTheLatest) {
    line("first");
    backlog_->setName("A");
    // Each call moves nextName into currentName and then stores the new name. After "A" and "B"
    // the current name is "A", so the next entry belongs to "A".
    backlog_->setName("B");
    EXPECT_EQ(backlog_->currentName, "A");
    EXPECT_EQ(backlog_->nextName, "B");
    line("second");
    backlog_->setName(std::nullopt);
    // Two calls are needed to push "B" out of both stages. An absent name stays distinct from the
    // empty one that the first entry has.
    backlog_->setName(std::nullopt);
    line("third");
    ASSERT_EQ(backlog_->logdatas.size(), 3u);
    EXPECT_EQ(backlog_->logdatas[0].name, "");
    EXPECT_EQ(backlog_->logdatas[1].name, "A");
    EXPECT_EQ(backlog_->logdatas[2].name, std::nullopt);
}

TEST_F(BacklogLines, ClearForgetsLinesButKeepsNamesAndConfiguration) {
    line("one");
    // This piece is left uncommitted on purpose: clear must drop the pending text as well as the
    // entries.
    backlog_->addPendingString("tw");
    backlog_->setName("A");
    backlog_->setName("B");
    backlog_->config().fontSize = 31;
    backlog_->clear();
    EXPECT_TRUE(backlog_->logdatas.empty());
    EXPECT_TRUE(backlog_->pending.empty());
    EXPECT_EQ(backlog_->currentName, "A");
    EXPECT_EQ(backlog_->nextName, "B");
    EXPECT_EQ(backlog_->config().fontSize, 31);
}

TEST_F(BacklogLines, TheBacklogHidesOnDisplayClearsUntilItGoes) {
    EXPECT_TRUE(static_cast<bool>(api().hooks.hideBacklog));
    backlog_.reset();
    EXPECT_FALSE(static_cast<bool>(api().hooks.hideBacklog));
    // With the backlog gone, the clear must run without calling into it.
    api().ClearDisplay();
}

TEST(BacklogConfigRecord, AbsentFieldsTakeTheirDefaults) {
    auto read = BacklogConfig::fromJson(nlohmann::json::parse(R"({"fontSize": 24, "logLimit": 5, "fontColor": [10]})"));
    // The message after << is evaluated only when the check fails, which is just when the variant
    // holds a string.
    ASSERT_TRUE(std::holds_alternative<BacklogConfig>(read)) << std::get<std::string>(read);
    const auto& c = std::get<BacklogConfig>(read);
    EXPECT_EQ(c.fontName, "NanumBarunGothic");
    EXPECT_EQ(c.fontSize, 24);
    EXPECT_EQ(c.lineMargin, 10);
    EXPECT_EQ(c.logLimit, 5);
    EXPECT_EQ(c.namePos, 150);
    // One of three colour components was given; the other two are filled up with 255.
    EXPECT_EQ(c.fontColor, (std::array<double, 3>{10, 255, 255}));
}

TEST(BacklogConfigRecord, AMissingRequiredFieldIsNamed) {
    const auto full = nlohmann::json::parse(R"({"fontSize": 24, "logLimit": 5, "fontColor": [1, 2, 3]})");
    for (const char* key : {"fontSize", "logLimit", "fontColor"}) {
        // A new copy for each key, so that one field at a time is missing and the message can be
        // matched to it.
        auto r = full;
        r.erase(key);
        auto read = BacklogConfig::fromJson(r);
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << key;
        EXPECT_NE(std::get<std::string>(read).find(key), std::string::npos) << std::get<std::string>(read);
        r[key] = nlohmann::json::object();  // there, but not readable as its kind
        EXPECT_TRUE(std::holds_alternative<std::string>(BacklogConfig::fromJson(r))) << key;
    }
    EXPECT_TRUE(std::holds_alternative<std::string>(BacklogConfig::fromJson(nlohmann::json::array())));
}

TEST(BacklogConfigRecord, ARecordReadsBackAsWritten) {
    BacklogConfig c;
    c.fontName = "NanumMyeongjo";
    c.fontSize = 22.5;
    c.lineMargin = 4;
    c.logLimit = 50;
    c.namePos = 120;
    c.fontColor = {1, 2, 3};
    // Going through text and back shows that the values survive a real save, including the
    // fractional font size.
    auto read = BacklogConfig::fromJson(nlohmann::json::parse(c.toJson().dump()));
    ASSERT_TRUE(std::holds_alternative<BacklogConfig>(read));
    EXPECT_EQ(std::get<BacklogConfig>(read).toJson(), c.toJson());
    EXPECT_EQ(std::get<BacklogConfig>(read).fontName, "NanumMyeongjo");
    EXPECT_EQ(BacklogConfig{}.toJson(),
              nlohmann::json::parse(R"({"fontName": "NanumBarunGothic", "fontSize": 20, "lineMargin": 10,
                                        "logLimit": 10, "namePos": 150, "fontColor": [255, 255, 255]})"));
}

}  // namespace
