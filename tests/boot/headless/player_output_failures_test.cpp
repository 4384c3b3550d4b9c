// A run whose outputs cannot all be written ends with status 1, each failure on a line of its own:
// the line log on a full disk, a dump or a screenshot of the input script where no file can be made.
#include "PlayerFixture.h"

using namespace playertest;

namespace {

const char* kOneLine = "#hbc 1\nbody\n  text \"\\n첫 줄\"\n  markup 클릭\n  call 대기(시간=30)\nend\n";

}  // namespace

TEST_F(PlayerTest, AnOutputThatCannotBeWrittenFailsTheRunWithItsLine) {
    package(kOneLine);
    // A regular file where a folder should be: nothing can be made below it, not even by root.
    write("blocker", "not a folder");
    const std::string nowhere = dir_.path("blocker") + "/out";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<json> input;
        int status;
        std::string line;  // printed when the write fails
    };
    const Case cases[] = {
        {"the line log on a full disk", {"--line-log", "/dev/full"}, {}, 1,
         "kova: the line log /dev/full cannot be written: No space left on device"},
        {"a dump of the input script", {}, {{{"t", 1}, {"dump", nowhere + "/then.json"}}}, 1,
         "kova: the dump " + nowhere + "/then.json cannot be written"},
        {"a screenshot of the input script", {}, {{{"t", 1}, {"screenshot", nowhere + "/then.png"}}}, 1,
         "kova: the screenshot " + nowhere + "/then.png failed"},
        {"every output written", {"--line-log", dir_.path("lines.jsonl")},
         {{{"t", 1}, {"dump", dir_.path("then.json")}}, {{"t", 1}, {"screenshot", dir_.path("then.png")}}}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inputScript(c.input);
        std::vector<std::string> args = c.args;
        for (const char* a : {"--time", "2", "--input"}) args.push_back(a);
        args.push_back(dir_.path("input.jsonl"));
        PlayerResult r = run(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (!c.line.empty()) {
            EXPECT_TRUE(r.contains(c.line)) << r.err;
        }
        // The run went on to its end and wrote its final dump.
        ASSERT_TRUE(r.dump.is_object()) << r.err;
        EXPECT_NEAR(r.dump["time"].get<double>(), 2.0, 1e-3);
    }
    // What the passing run wrote is there.
    EXPECT_NE(read("lines.jsonl").find("첫 줄"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir_.path("then.json")));
    EXPECT_TRUE(fs::exists(dir_.path("then.png")));
}
