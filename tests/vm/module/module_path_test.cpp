/*
 * Checks that a module path leading out of the game folder is refused at each entry tried here:
 * the path check itself, lookups on a machine, a restored save and the driver program. The fixture
 * registers modules under outside paths and records what the read hook is asked for, so a lookup
 * that got through would show in the log or in the recorded paths. The last test asks the same
 * question with real files in two folders.
 */
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "TempFolder.h"
#include "VmFixture.h"
#include "vm/VmState.h"
#include "vm/module/ModulePath.h"

using vm::Value;

TEST(ModulePath, OnlyRelativePathsOfNamesAreSafe) {
    struct Case {
        std::string_view path;
        bool safe;
    };
    const Case cases[] = {
        {"scene/hbx_x", true},
        {"module/a.hbc", true},
        {"메인.hbx", true},
        {"scene/시나리오.hbx", true},
        {"a..b/...", true},
        {"/etc/passwd", false},
        {"../x", false},
        {"a/../b", false},
        {"x/..", false},
        {"..", false},
        {"a//b", false},
        {"a/", false},
        {"", false},
        {"/", false},
        {"a\\..\\b", false},
        {std::string_view("a\0/b", 4), false},
    };
    // Two dots count as leaving only when they are a whole segment, so "a..b/..." passes while
    // "x/.." fails. Empty segments, backslashes and NUL bytes fail too. The NUL case needs its
    // explicit length of 4, or the text would end after "a" and pass.
    for (const auto& c : cases) EXPECT_EQ(vm::isSafeModulePath(c.path), c.safe) << c.path;
}

namespace {

// A module reader that would serve every path it is asked for, and remembers the paths.
struct ModulePathTest : VmFixture {
    std::set<std::string> asked;
    ModulePathTest() {
        auto read = vm.hooks.readModule;
        // The previous reader is copied into the lambda, so each path is recorded first and then
        // still answered by the fixture's reader.
        vm.hooks.readModule = [this, read](const std::string& path) {
            asked.insert(path);
            return read(path);
        };
        // With a body behind each outside path, a refusal cannot be mistaken for a module that
        // simply is not there; if one ran, it would leave "outside" in the log.
        const char* outside = "body\n  call 로그(v=\"outside\")\nend\n";
        for (const char* p : {"/etc/passwd", "/somewhere/else", "../x", "a//b", "/abs/x"}) module(p, outside);
    }
    bool askedOutside() const {
        for (const auto& p : asked)
            if (!vm::isSafeModulePath(p)) return true;
        return false;
    }
};

}  // namespace

TEST_F(ModulePathTest, EveryModuleLookupRefusesAPathOutsideTheGame) {
    vm.OpenHBX("/etc/passwd");
    EXPECT_EQ(vm.macro("/etc/passwd"), nullptr);
    EXPECT_TRUE(printedLine("module path '/etc/passwd' is not a relative path inside the game"));

    vm.call("../x");
    EXPECT_EQ(vm.vars().raw("log"), nullptr) << "a module from outside ran";
    // loadModule throws to its caller, whereas the OpenHBX and call lookups above return normally.
    EXPECT_THROW(vm.loadModule("a//b"), vm::ScriptError);

    // The "스크립트" command fails the way it does for a missing module, and the caller goes on.
    module("s", "body\n  call 스크립트(파일명=\"/somewhere/else\")\n  call 로그(v=\"on\")\nend\n");
    vm.call("s");
    EXPECT_TRUE(printedLine("module path '/somewhere/else' is not a relative path inside the game"));
    EXPECT_TRUE(printedLine("매크로가 존재하지 않습니다.../somewhere/else"));
    EXPECT_EQ(log(), "on");

    // A file manifest entry that points outside.
    vm.hooks.lookupFile = [](const std::string& key) -> std::optional<std::string> {
        if (key == "scene/탈출.hbx") return std::string("/abs/x.hbc");
        return std::nullopt;
    };
    vm.call("탈출.hbx");
    EXPECT_EQ(vm.macro("탈출.hbx"), nullptr);
    // The manifest gave "/abs/x.hbc"; the message names the path without its ending, and the
    // refusal comes after the manifest lookup.
    EXPECT_TRUE(printedLine("module path '/abs/x' is not a relative path inside the game"));

    EXPECT_FALSE(askedOutside());
    EXPECT_EQ(log(), "on");
}

TEST_F(ModulePathTest, SaveThatNamesAModuleOutsideTheGameIsRefusedWhole) {
    module("w", "body\n  call 멈춤\n  call 로그(v=\"woke\")\nend\n");
    vm.call("w");
    vm::VmState state;
    state.fns.emplace_back("x", vm::MacroSource{vm::MacroSource::Kind::Module, "../x", ""});
    vm::RestoreResult r = vm::setState(vm, state);
    EXPECT_NE(r.error.find("module path '../x' is not a relative path inside the game"), std::string::npos) << r.error;
    EXPECT_FALSE(askedOutside());
    vm.resume(1);  // nothing was torn down
    EXPECT_EQ(log(), "woke");
}

TEST(ModulePathDriver, NeitherAScriptCallNorTheFileManifestRunsAModuleFromOutsideTheGame) {
    testing_support::TempFolder game, outside;
    outside.write("x.hbc", "#hbc 1\nbody\n  set escaped = 1\nend\n");
    outside.write("y.hbc", "#hbc 1\nbody\n  set escaped = 2\nend\n");
    game.write("files.json", nlohmann::json{{"scene/탈출.hbx", outside.file("x.hbc")}}.dump());
    // The two outside files set escaped to different numbers, so a failure dump tells which one
    // ran. done is set last and shows that the script got past both refused calls.
    game.write("메인.hbx.hbc", "#hbc 1\nbody\n  call 스크립트(파일명=\"탈출.hbx\")\n  call 스크립트(파일명=\"" +
                                   outside.file("y") + "\")\n  set done = 1\nend\n");
    // The pipe carries stdout, which has to be pure JSON for the parse below, so stderr goes to a
    // file of its own.
    std::string cmd = std::string(KOVA_VM_DRIVER) + " --scene 메인.hbx " + game.path() + " 2>" + game.file("err.txt");
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 4096> buf;
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
    // pclose waits for the driver to end, so err.txt is complete before it is read.
    pclose(p);
    std::ifstream in(game.file("err.txt"));
    std::string err(std::istreambuf_iterator<char>(in), {});
    auto j = nlohmann::json::parse(out);
    EXPECT_EQ(j["done"], 1);
    EXPECT_FALSE(j.contains("escaped")) << j.dump();
    EXPECT_NE(err.find("module path '" + outside.file("x") + "' is not a relative path inside the game"), std::string::npos)
        << err;
    EXPECT_NE(err.find("module path '" + outside.file("y") + "' is not a relative path inside the game"), std::string::npos)
        << err;
}
