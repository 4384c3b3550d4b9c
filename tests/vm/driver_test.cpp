// Runs the kova-vm driver on a folder of real module files and reads its JSON output.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// Gives each test its own folder holding a libdef, runs the driver on it as a separate process and
// deletes the folder afterwards. The libdef has to exist first because the scenes call the macros
// it binds to the driver's handlers.
struct Driver : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // mkdtemp replaces the six X in place, so this must be a writable array and not a literal.
        char tmpl[] = "/tmp/kova-driver-XXXXXX";
        dir = mkdtemp(tmpl);
        writeLibdef();
    }
    // Kept separate from the setup because the failure table empties the folder and needs the
    // libdef again for each row.
    void writeLibdef() {
        write("libdef.hbx.hbc", "#hbc 1\nmacro 대기\n  handler HBX_SLEEP\nend\nmacro 기다림\n  handler HBX_WAIT_UNTIL\nend\n"
                                "macro 출력\n  handler HBX_PRINT\nend\nmacro 값\n  handler HBX_RETURN\nend\n");
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& text) {
        fs::create_directories((dir / name).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the driver starts.
        std::ofstream(dir / name) << text;
    }
    // Runs the driver; returns its standard output, and stderr in err.
    std::string run(const std::string& args, std::string* err = nullptr, int* status = nullptr) {
        std::string errFile = (dir / "stderr.txt").string();
        // popen carries standard output alone, so standard error goes to a file. The line passes
        // through the shell, with the module folder as the last argument.
        std::string cmd = std::string(KOVA_VM_DRIVER) + " " + args + " " + dir.string() + " 2>" + errFile;
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
        // Waits for the driver to finish, which makes the error file complete before it is read.
        // The result is a wait status, not yet an exit code.
        int st = pclose(p);
        if (status) *status = st;
        if (err) {
            std::ifstream in(errFile);
            *err = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return out;
    }
};

}  // namespace

// The waits end at 0.5 s and at time 2, well within the limit of 10, so the last assignment is
// reached. Adding 2 to the text "x" joins them into "x2".
TEST_F(Driver, RunsTheSceneInFixedStepsAndPrintsTheStore) {
    write("메인.hbx.hbc", "#hbc 1\nbody\n  set a = 1\n  call 대기(시간=0.5)\n  set b = 값(값=\"x\") + 2\n"
                          "  call 기다림(시각=2)\n  set c = 3\n  call 출력(내용=\"끝\")\n  text \"가나\"\nend\n");
    std::string err;
    auto j = nlohmann::json::parse(run("--scene 메인.hbx --time 10", &err));
    EXPECT_EQ(j["a"], 1);
    EXPECT_EQ(j["b"], "x2");
    EXPECT_EQ(j["c"], 3);
    EXPECT_NE(err.find("print 출력: 내용=끝"), std::string::npos) << err;
    EXPECT_NE(err.find("text: 가나"), std::string::npos);
    EXPECT_NE(err.find("HobXVM:Awake() called"), std::string::npos);
}

// The wait would end at 5 but the run stops at 1, so b is never set, while what was set before the
// wait is still printed.
TEST_F(Driver, TimeLimitStopsAWaitingScene) {
    write("s.hbc", "#hbc 1\nbody\n  set a = 1\n  call 기다림(시각=5)\n  set b = 2\nend\n");
    auto j = nlohmann::json::parse(run("--scene s --time 1"));
    EXPECT_EQ(j["a"], 1);
    EXPECT_FALSE(j.contains("b"));
}

TEST_F(Driver, StartsAtTheInstructionASourceLineMapsTo) {
    write("s.hbc", "#hbc 1\nbody\n  set a = 1  #lc:1 | ln:3\n  set b = 2  #lc:2 | ln:8\n  set c = 3  #lc:3 | ln:12\nend\n");
    auto j = nlohmann::json::parse(run("--scene s --line 5"));
    EXPECT_FALSE(j.contains("a"));
    EXPECT_EQ(j["b"], 2);
    EXPECT_EQ(j["c"], 3);
}

// The first run counts from an unset variable to 1 and saves it; the second loads that and reaches
// 2. Both need the same writable folder.
TEST_F(Driver, PersistentVariablesSurviveARun) {
    write("s.hbc", "#hbc 1\nbody\n  set $count = $count + 1\n  set plain = 1\nend\n");
    std::string w = "--writable " + (dir / "w").string() + " --scene s";
    run(w);
    auto j = nlohmann::json::parse(run(w));
    EXPECT_EQ(j["$count"], 2);
    std::ifstream in(dir / "w" / "UserDefault.data");
    auto stored = nlohmann::json::parse(in);
    // The whole file is compared, which also proves that a variable without the $ prefix is not
    // saved.
    EXPECT_EQ(stored, nlohmann::json({{"$count", 2}}));
}

TEST_F(Driver, AModuleWithAnErrorIsReportedByFileAndLine) {
    write("s.hbc", "#hbc 1\nbody\n  set x = (1\nend\n");
    std::string err;
    auto j = nlohmann::json::parse(run("--scene s", &err));
    EXPECT_TRUE(j.empty());
    EXPECT_NE(err.find("s:3: expected ')'"), std::string::npos) << err;
}

// What goes wrong in a run is said on standard error and in the exit status; the store is still printed.
TEST_F(Driver, FailuresGiveAMessageAndExitStatusOne) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string args;
        const char* message;
        int status;
    };
    const std::string w = (dir / "w").string();
    // Two rows block the file system on purpose. Writing a file below UserDefault.data turns that
    // name into a folder, so the variables cannot be saved there; "plain" is an ordinary file, so
    // no folder can be made beneath it.
    const Case cases[] = {
        {"a clean run", {{"s.hbc", "#hbc 1\nbody\n  set $a = 1\nend\n"}}, "--writable " + w + " --scene s", "", 0},
        {"a scene that does not parse", {{"s.hbc", "#hbc 1\nbody\n  set x = (1\nend\n"}}, "--scene s",
         "kova-vm: a module did not load: s:3: expected ')'", 1},
        {"a module the scene opens does not parse",
         {{"s.hbc", "#hbc 1\nbody\n  call 스크립트(파일명=\"other\", 실행=\"아니오\")\n  set a = 1\nend\n"},
          {"other.hbc", "#hbc 1\nmacro\n"}},
         "--scene s", "kova-vm: a module did not load: other:2: expected a macro name", 1},
        {"a libdef that does not parse", {{"libdef.hbx.hbc", "#hbc 1\nbody\n"}, {"s.hbc", "#hbc 1\nbody\nend\n"}},
         "--scene s", "libdef.hbx:2: body has no 'end'", 1},
        {"a scene that is not there", {}, "--scene missing", "kova-vm: the scene missing could not be opened", 1},
        {"a final flush that fails", {{"s.hbc", "#hbc 1\nbody\n  set $a = 1\nend\n"}, {"w2/UserDefault.data/in-the-way", ""}},
         "--writable " + (dir / "w2").string() + " --scene s", "kova-vm: the persistent variables could not be saved", 1},
        {"a writable folder that cannot be made", {{"s.hbc", "#hbc 1\nbody\nend\n"}, {"plain", "a file"}},
         "--writable " + (dir / "plain" / "w").string() + " --scene s", "kova-vm: cannot make the writable folder", 1},
    };
    for (const auto& c : cases) {
        // Clears the contents but keeps the folder, since the paths in the table were built from
        // it.
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
        writeLibdef();
        // Written after the standard libdef so that a row can replace it with a broken one.
        for (const auto& [name, text] : c.files) write(name, text);
        std::string err;
        int status = -1;
        std::string out = run(c.args, &err, &status);
        // An exit code exists only if the process ended by itself; a driver killed by a signal
        // fails here.
        ASSERT_TRUE(WIFEXITED(status)) << c.what << ": " << err;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.what << ": " << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
        // This row is exempt from the JSON check; the others must print a parseable store even
        // when they exit with 1.
        if (std::string(c.what) != "a writable folder that cannot be made") {
            EXPECT_TRUE(nlohmann::json::accept(out)) << c.what << ": " << out;
        }
    }
}
