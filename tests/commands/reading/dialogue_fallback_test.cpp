// A library that names a fallback text-window configuration (the game's does): a dialogue line
// whose 대사창 names none shows in the fallback, with a printed line, and waits for the reader.
#include "ReadingFixture.h"

namespace {

class DialogueFallback : public commandtest::ReadingTest {
protected:
    commands::CommandLibrary::Services services() override {
        commands::CommandLibrary::Services s = ReadingTest::services();
        s.fallbackDialogConfig = "독백";
        return s;
    }
};

TEST_F(DialogueFallback, AnUnknownConfigurationShowsTheLineInTheFallback) {
    for (const char* command : {"대화", "독백"}) {
        SCOPED_TRACE(command);
        printed.clear();
        vm().assign("끝", vm::Value());
        runBody(std::string("  call ") + command + "(내용=\"가나\", 대사창=\"없는창\")\n  set 끝 = 1\n");
        EXPECT_EQ(dialog().configIdx, std::optional<std::string>("독백"));
        EXPECT_TRUE(printedLine("대사창 '없는창' names no text window configuration: the line shows as '독백'"));
        EXPECT_EQ(var("끝"), vm::Value()) << "the line does not wait for the reader";
        tap();
        tap();
        EXPECT_EQ(num("끝"), 1);
        EXPECT_EQ(shown(), "가나");
    }
}

TEST_F(DialogueFallback, AKnownConfigurationIsUsedAsItIs) {
    runBody("  call 대화(내용=\"가\", 대사창=\"대화\")\n");
    EXPECT_EQ(dialog().configIdx, std::optional<std::string>("대화"));
    EXPECT_TRUE(printed.empty());
}

}  // namespace
