// Start-up: failures that escape it end the player with status 1 and the message, never a blank
// window; the settings file's full-screen choice applies at the next start of an exported build.
#include "PlayerFixture.h"

#include <functional>

#include "native/StringFile.h"

using namespace playertest;

TEST_F(PlayerTest, AFailingStartUpExitsWithTheMessage) {
    // prepare runs after both folders are deleted, so a row whose prepare is empty starts with no
    // game folder at all. message has to match as exact text, paths included.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {"no game folder", [] {}, {}, "the game folder " + game() + " does not exist"},
        {"a file where the writable folder goes",
         [this] {
             package("");
             write("writable", "a file");
         },
         {},
         "the writable folder " + writable() + "/ cannot be made"},
        {"a damaged export marker",
         [this] {
             package("");
             // The marker is valid JSON with a number for its title, so it is the type check that
             // has to fail, not the parse.
             write("game/src/_export_execute_.json", "{\"title\": 3}");
         },
         {},
         "_export_execute_.json needs a \"title\" text"},
        {"an input script that is not there", [this] { package(""); }, {"--input", dir_.path("missing.jsonl")},
         "cannot read the input script " + dir_.path("missing.jsonl")},
        {"/dev/zero as the input script", [this] { package(""); }, {"--input", "/dev/zero"},
         "cannot read the input script /dev/zero: not a regular file"},
        {"an input script larger than the limit",
         [this] {
             package("");
             write("huge.jsonl", "");
             // Growing an empty file sets its size without writing any content. 64 MiB is 67108864
             // bytes, so this file has 67108865, the smallest size that must be refused.
             fs::resize_file(dir_.path("huge.jsonl"), native::kMaxLoadedFileBytes + 1);
         },
         {"--input", dir_.path("huge.jsonl")},
         "cannot read the input script " + dir_.path("huge.jsonl") + ": larger than 64 MiB"},
    };
    for (const Case& c : cases) {
        // The second row leaves a regular file at the writable path; remove_all deletes that as
        // well, so no row inherits another's state.
        fs::remove_all(game());
        fs::remove_all(writable());
        c.prepare();
        // Should a start-up succeed by mistake, the time limit still ends the run, and the status
        // check fails instead of the test hanging.
        std::vector<std::string> args{"--time", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        PlayerResult r = run(args);
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.err;
        // The trace handler's lines, then the message box (printed when headless).
        EXPECT_TRUE(r.contains("----------------------------------------\nERROR: " + c.message)) << c.name << "\n" << r.err;
        EXPECT_TRUE(r.contains("[kova] " + c.message)) << c.name << "\n" << r.err;
        EXPECT_TRUE(r.dump.is_null()) << c.name;
    }
}

TEST_F(PlayerTest, OptionsThatCannotBeUsedExitWithStatusTwo) {
    // The loop deduces its list type from the first, spelled-out vector, and the bare braces
    // convert to it. The rows are a missing value, a word for a number, a negative seed, a port
    // above 65535 and an unknown option.
    for (std::vector<std::string> args : {std::vector<std::string>{"--time"}, {"--time", "soon"}, {"--seed", "-1"},
                                          {"--tool-port", "70000"}, {"--frobnicate"}}) {
        PlayerResult r = run(args, false);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_TRUE(r.contains("usage: kova")) << r.err;
    }
}

TEST_F(PlayerTest, TheFullScreenSettingAppliesAtTheNextStartOfAnExportedBuild) {
    struct Case {
        const char* name;
        bool exported;
        const char* settings;  // null: no settings file
        bool fullscreen;
    };
    const Case cases[] = {
        {"the project record's choice", true, nullptr, false},
        {"the settings file's choice wins", true, R"({"fullscreen": true})", true},
        {"a setting that is no boolean", true, R"({"fullscreen": "yes"})", false},
        {"a settings file that is no JSON", true, "full", false},
        {"development builds open the remote screen's window", false, R"({"fullscreen": true})", false},
    };
    for (const Case& c : cases) {
        // Without this, a settings file from an earlier row would still be there for a row whose
        // settings are null.
        fs::remove_all(game());
        fs::remove_all(writable());
        package("", c.exported);
        if (c.settings) write("writable/UserSettings.data", c.settings);
        PlayerResult r = run({"--time", "0"});
        // Settings that cannot be used must not stop the start-up: rows three and four still need
        // status 0 and then run windowed.
        ASSERT_EQ(r.status, 0) << c.name << r.err;
        // The script's global and the window's own state are checked separately, since either
        // could be wrong alone.
        EXPECT_EQ(r.dump["globals"]["_FULLSCREEN"], c.fullscreen) << c.name;
        EXPECT_EQ(r.dump["window"]["fullscreen"], c.fullscreen) << c.name;
    }
}
