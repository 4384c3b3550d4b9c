// The content version follows the shape of the packaged modules' instruction lists, which the
// positions a slot holds point into, and not their texts or argument values.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "boot/ContentVersion.h"

namespace {

// The module every case starts from: one macro with a label and a talk call, and a body with an
// assignment, a text, a markup, a jump, a call to the macro and a label. The edits below find
// their place by exact text, so the spacing before the #lc markers matters too.
constexpr const char* kModule = R"(#hbc 1
macro 인사
  label 처음
  call 토크(대사="안녕하세요.", 타입숫자=1)
  return 1
end
body
  set 점수 = 1                      #lc:1 | ln:1
  text "그날은 눈이 왔다."           #lc:2 | ln:2
  markup 클릭                        #lc:3 | ln:2
  if 점수 == 1 else 끝               #lc:4 | ln:3
  call 인사()                        #lc:5 | ln:4
  label 끝                           #lc:6 | ln:5
  call 멈춤                          #lc:7 | ln:6
end
)";

// Replaces the first occurrence only, which is why renaming a label or a macro takes two nested
// calls: one for the definition, one for the jump or call that names it. A search text that is not
// found fails the test, since an unchanged module would otherwise pass as a "same" case without
// testing anything.
std::string edited(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(ContentVersion, FollowsTheShapeOfTheInstructionListsAndNotTheirTexts) {
    testing_support::TempFolder game;
    std::filesystem::create_directories(game.path("scene"));
    // The folder exists but holds no module yet, and that gives an empty version rather than the
    // version of an empty list.
    EXPECT_EQ(boot::contentVersion(game.path(), ".hbc"), "");
    game.write("scene/hbx_a.hbc", kModule);
    std::filesystem::create_directories(game.path("module"));
    game.write("module/b.hbc", "#hbc 1\nbody\n  set 값 = 2\nend\n");
    // The reference for all that follows, taken over two modules. The second, module/b.hbc, stays
    // as it is through the cases, so a difference can come only from the edited one.
    const std::string first = boot::contentVersion(game.path(), ".hbc");
    EXPECT_FALSE(first.empty());

    struct Case {
        const char* what;
        std::string text;
        bool same;
    };
    // True marks edits that leave every instruction at its position with its kind and names, such
    // as a longer talk text or another number. False marks edits that change the list, even when
    // its length stays the same: "return 1" turned into a "set" is still one instruction, but of
    // another kind. A call nested in an argument also counts as shape, where a plain number does
    // not.
    const std::vector<Case> cases = {
        {"a talk line's text", edited(kModule, "그날은 눈이 왔다.", "그날은 비가 왔다, 오래."), true},
        {"an argument's text", edited(kModule, "안녕하세요.", "안녕."), true},
        {"an argument's number", edited(kModule, "타입숫자=1", "타입숫자=2"), true},
        {"an assigned value", edited(kModule, "set 점수 = 1", "set 점수 = 1 + 2"), true},
        {"the source-line markers", edited(kModule, "#lc:2 | ln:2", "#lc:2 | ln:9"), true},
        {"an instruction added", edited(kModule, "  call 멈춤", "  set 더 = 1\n  call 멈춤"), false},
        {"two instructions moved", edited(kModule, "  set 점수 = 1                      #lc:1 | ln:1\n  text \"그날은 눈이 왔다.\"",
                                          "  text \"그날은 눈이 왔다.\"\n  set 점수 = 1"), false},
        {"an instruction dropped", edited(kModule, "  markup 클릭                        #lc:3 | ln:2\n", ""), false},
        {"a kind changed", edited(kModule, "  return 1", "  set 답 = 1"), false},
        {"a call inside an argument", edited(kModule, "타입숫자=1", "타입숫자=랜덤(시작=1, 끝=2)"), false},
        {"another macro called", edited(kModule, "call 인사()", "call 작별()"), false},
        {"a label renamed", edited(edited(kModule, "label 끝", "label 마지막"), "else 끝", "else 마지막"), false},
        {"a macro renamed", edited(edited(kModule, "macro 인사", "macro 인사말"), "call 인사()", "call 인사말()"), false},
    };
    for (const Case& c : cases) {
        game.write("scene/hbx_a.hbc", c.text);
        const std::string v = boot::contentVersion(game.path(), ".hbc");
        if (c.same) EXPECT_EQ(v, first) << c.what;
        else EXPECT_NE(v, first) << c.what;
    }
    // Putting the first text back gives the first version again, so it depends on what the files
    // hold now and not on how often they were written.
    game.write("scene/hbx_a.hbc", kModule);
    EXPECT_EQ(boot::contentVersion(game.path(), ".hbc"), first);
    game.write("picture.png", "not a module");
    EXPECT_EQ(boot::contentVersion(game.path(), ".hbc"), first) << "other files are no part of it";
    // The two broken modules differ in a single digit, and that must be enough to tell their
    // versions apart.
    game.write("broken.hbc", "#hbc 9\n");
    const std::string withBroken = boot::contentVersion(game.path(), ".hbc");
    EXPECT_NE(withBroken, first);
    game.write("broken.hbc", "#hbc 8\n");
    EXPECT_NE(boot::contentVersion(game.path(), ".hbc"), withBroken) << "a module that does not parse counts by its bytes";
    // The broken module goes first, so that the new file name is the one difference left from the
    // reference.
    std::filesystem::remove(game.path("broken.hbc"));
    std::filesystem::rename(game.path("module/b.hbc"), game.path("module/c.hbc"));
    EXPECT_NE(boot::contentVersion(game.path(), ".hbc"), first) << "a module's name is part of it";
}

// Modules are named by their logical names when the file manifest lists them.
TEST(ContentVersion, NamesModulesByTheManifestsLogicalNames) {
    testing_support::TempFolder game;
    std::filesystem::create_directories(game.path("scene"));
    game.write("scene/hbx_a.hbc", kModule);
    // With no manifest the module goes by its path in the package; this is the version the listed
    // one is compared with.
    const std::string unlisted = boot::contentVersion(game.path(), ".hbc");
    game.write("files.json", R"({"scene/가.hbx": "scene/hbx_a.hbc"})");
    const std::string listed = boot::contentVersion(game.path(), ".hbc");
    EXPECT_NE(listed, unlisted);
    // An entry for a picture changes the manifest's bytes but no module's name, so the version has
    // to stay the same.
    game.write("files.json", R"({"image/x.png": "image/x.png", "scene/가.hbx": "scene/hbx_a.hbc"})");
    EXPECT_EQ(boot::contentVersion(game.path(), ".hbc"), listed);
    // The module file is untouched; only its logical name differs, and that alone must change the
    // version.
    game.write("files.json", R"({"scene/나.hbx": "scene/hbx_a.hbc"})");
    EXPECT_NE(boot::contentVersion(game.path(), ".hbc"), listed);
}

}  // namespace
