// Every picture, sound, music and video that the screens name is in the placeholder list, of the
// right kind, at the sizes the screens are laid out for.
#include "ScreenModules.h"

namespace {

using namespace screentest;
using placeholders::MediaKind;

struct Named {
    std::string path;  // below the game folder
    MediaKind kind;
};

// The media an action names with constant texts.
void mediaOf(const vm::Action& a, std::vector<Named>& out) {
    // The argument's text is joined to the prefix unchanged, so 파일명 "cgwait.png" on 이미지 becomes
    // "image/cgwait.png", the form in which media.list keys its files. An argument that yields no
    // constant text, or an empty one, adds nothing.
    auto add = [&](const char* argument, const std::string& prefix, MediaKind kind) {
        if (auto file = constantArgument(a, argument); file && !file->empty()) out.push_back({prefix + *file, kind});
    };
    if (a.macro == "이미지" || a.macro == "이미지수정" || a.macro == "이미지로딩") add("파일명", "image/", MediaKind::Image);
    if (a.macro == "효과음") add("파일명", "sound/", MediaKind::Sound);
    if (a.macro == "배경음") add("파일명", "sound/", MediaKind::Music);
    // A video's argument is already its path below the game folder, so it gets no prefix.
    if (a.macro == "비디오") add("파일명", "", MediaKind::Video);
    if (a.macro == "대사창수정") {
        add("이미지", "image/", MediaKind::Image);
        add("커서이미지", "image/", MediaKind::Image);
    }
}

TEST(ScreenMedia, EveryFileTheScreensNameIsListed) {
    const auto listed = mediaList();
    ASSERT_FALSE(listed.empty());
    std::vector<Named> named;
    for (const std::string& name : kScreens) {
        auto m = loadScreen(name);
        ASSERT_TRUE(m);
        // Macros are read along with the body because they name media too. The body pointer may be
        // null and is then left out.
        std::vector<const vm::MacroCode*> codes;
        if (m->body) codes.push_back(m->body.get());
        for (const auto& macro : m->macros) codes.push_back(macro.get());
        for (const vm::MacroCode* code : codes)
            for (const auto& ins : code->code)
                for (const auto& a : ins.pre) mediaOf(a, named);
    }
    // The talk macro's picture is "textbox/textbox" + the line's number + ".png".
    for (int n = 1; n <= 7; ++n) named.push_back({"image/textbox/textbox" + std::to_string(n) + ".png", MediaKind::Image});
    // Seven entries come from the loop above, so the screens themselves must yield at least 44.
    // Without this floor, a mediaOf that matched no macro would let the checks below pass on
    // almost nothing.
    ASSERT_GT(named.size(), 50u);
    for (const Named& n : named) {
        auto it = listed.find(n.path);
        // The iterator is read on the next line, so a missing file has to end the test here, while
        // a wrong kind is reported and the loop goes on.
        ASSERT_NE(it, listed.end()) << n.path << " is not in media.list";
        EXPECT_EQ(it->second.kind, n.kind) << n.path;
    }
}

TEST(ScreenMedia, PicturesHaveTheSizesTheScreensAreLaidOutFor) {
    const auto listed = mediaList();
    const std::vector<std::tuple<std::string, int, int>> sizes = {
        {"image/textbox/textbox1.png", 1168, 281},     {"image/textbox/textbox7.png", 1168, 281},
        {"image/textbox/textboxfake.png", 1274, 282},  {"image/ui/blog_back.png", 301, 322},
        {"image/ui/twitter_back.png", 301, 322},       {"image/ui/twitter_off.png", 301, 156},
        {"image/howtobasic/howtobasic.png", 1280, 720}, {"image/staff/background.png", 1280, 720},
        {"image/cgwait.png", 1280, 720},               {"image/backlog/bg.png", 1280, 720},
        {"image/startimage/background.png", 1280, 720},
    };
    // Width and height are checked apart, so one run reports both when both differ.
    for (const auto& [path, w, h] : sizes) {
        auto it = listed.find(path);
        ASSERT_NE(it, listed.end()) << path;
        EXPECT_EQ(it->second.width, w) << path;
        EXPECT_EQ(it->second.height, h) << path;
    }
}

}  // namespace
