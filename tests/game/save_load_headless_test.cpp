// Save slots of the packed game through the real player: a scene of the game's own commands (music
// and an effect, a variable trigger, a filter with its shader's uniforms, a touch-started thread in
// "클릭대기", a talk line of the game's "토크") saved by a key hook in one run, loaded in a second
// run, and going on where it stood; and the real story saved at its first talk line and loaded.
#include <set>

#include "GamePackage.h"

namespace {

using namespace screentest;

// The scenes are packed with the game from a media folder of the test.
constexpr const char* kScene = R"(#hbc 1
macro 트리거됨
  set 트리거수 = 트리거수 + 1
end

macro 영역터치
  label 영역터치
  set 터치스레드 = 1
  call 클릭대기()
  set 터치후 = 1
end

macro 저장키
  if 키입력.값 == 51 else %no
  call 저장(번호=7, 저장제목="왕복")
  set 저장함 = 1
  label %no
end

body
  call 스크립트(파일명="KovaLib.hbc", 실행="아니오")
  call 스크립트(파일명="매크로 모음.hbx", 실행="예")
  set 트리거수 = 0
  call 배경음(파일명="Small happiness.mp3", 반복="예", 볼륨=0.8)
  call 효과음(아이디="rain", 파일명="btn.ogg", 반복="예", 볼륨=0.5)
  call 변수트리거(아이디="vt", 변수이름="점수", 매크로="트리거됨")
  call 이미지(아이디="BG", 파일명="bg/img4.jpg", 위치="화면중앙")
  call 필터(아이디="필터1", 타입="빛번짐", 강도="50", 시간=0)
  call 터치영역(아이디="area", 위치="0,720", 크기="200,200", 북마크이동="영역터치")
  call 키입력(아이디="savekey", 매크로="저장키")
  set 점수 = 1
  call 대기(시간=1)
  call 토크(타입="혼잣말", 타입숫자=1, 대사="왕복하는 대사.")
  set 대사후 = 1
  set 점수 = 2
  call 저장(번호=8, 저장제목="다음")
  call 멈춤
end
)";

// The real story, from the title's libraries, with the same save key.
constexpr const char* kStory = R"(#hbc 1
macro 저장키
  if 키입력.값 == 51 else %no
  call 저장(번호=9, 저장제목="이야기")
  label %no
end

body
  set $main = 0
  call 스크립트(파일명="KovaLib.hbc", 실행="아니오")
  call 스크립트(파일명="매크로 모음.hbx", 실행="예")
  call 키입력(아이디="savekey", 매크로="저장키")
  call 스크립트(파일명="시나리오.hbx", 실행="예")
  call 멈춤
end
)";

constexpr const char* kLoader = R"(#hbc 1
body
  call 스크립트(파일명="KovaLib.hbc", 실행="아니오")
  call 불러오기(번호=)";

class SaveLoadHeadless : public GamePackage {
protected:
    // With `scene` in place of the round-trip scene (the game packed again, as an update would).
    void packWithScenes(const std::string& scene = kScene) {
        const fs::path extra = dir_.path("scenes");
        fs::create_directories(extra / "screens");
        std::ofstream(extra / "screens" / "왕복.hbx", std::ios::binary | std::ios::trunc) << scene;
        std::ofstream(extra / "screens" / "이야기왕복.hbx", std::ios::binary) << kStory;
        for (const char* slot : {"7", "9"})
            std::ofstream(extra / "screens" / (std::string("불러오기") + slot + ".hbx"), std::ios::binary)
                << kLoader << slot << ")\n  call 멈춤\nend\n";
        if (!fs::exists(dir_.path("placeholders"))) {
            PlayRun made = spawnAndWait({KOVA_PLACEHOLDERS, (gameFolder() / "media.list").string(), dir_.path("placeholders")},
                                        dir_.path("placeholders.txt"));
            ASSERT_EQ(made.status, 0) << made.out;
        }
        PlayRun r = spawnAndWait({KOVA_PACK, "--libdef", KOVA_LIBDEF_MODULE, "--media", dir_.path("placeholders"), "--media",
                                  extra.string(), gameFolder().string(), package()},
                                 dir_.path("pack.txt"));
        ASSERT_EQ(r.status, 0) << r.out;
    }
    PlayRun playScene(const std::string& scene, double seconds, const std::vector<json>& input) const {
        return play(seconds, input, {"--scene", scene, "--seed", "1"});
    }
    json slotFile(const std::string& slot, const std::string& file) const {
        return json::parse(readFile(fs::path(writable()) / "save" / slot / file), nullptr, false);
    }
    static json var(const PlayRun& r, const std::string& name) {
        if (!r.dump.is_object() || !r.dump["variables"].contains(name)) return nullptr;
        return r.dump["variables"][name];
    }
    // The live threads as the dump shows them, by their frames: what a load must give back.
    static std::multiset<std::string> threads(const PlayRun& r) {
        std::multiset<std::string> out;
        for (const auto& t : r.dump["threads"]) out.insert(t["running"].dump() + " " + t["frames"].dump());
        return out;
    }
    // The game's nodes: not the engine's, nor the letters the text window types under generated ids
    // (a load types the line again).
    static std::set<std::string> nodeIds(const PlayRun& r) {
        std::set<std::string> out;
        for (const auto& n : r.dump["nodes"]) {
            const std::string id = n["id"].get<std::string>();
            if (!id.starts_with("KOVA") && !id.starts_with("AUTO_")) out.insert(id);
        }
        return out;
    }
    // F5: the save key of the scenes (space would also advance the text window).
    static json keyDown(double t) { return {{"t", t}, {"key", 51}}; }
    static json keyUp(double t) { return {{"t", t}, {"keyup", 51}}; }
    static json tapAt(double t, int x, int y) { return {{"t", t}, {"tap", {x, y}}}; }
};

TEST_F(SaveLoadHeadless, ASceneSavedInItsWaitsGoesOnWhereItStoodAfterALoad) {
    packWithScenes();
    // The area lies at the bottom-left corner of the screen (the window is the design size).
    PlayRun saved = playScene("왕복.hbx", 4, {tapAt(1.0, 40, 690), keyDown(3.0), keyUp(3.05), {{"t", 3.5}, {"dump", dir_.path("before.json")}}});
    ASSERT_EQ(saved.status, 0) << saved.out;
    const json before = json::parse(readFile(dir_.path("before.json")), nullptr, false);
    ASSERT_TRUE(before.is_object()) << saved.out;
    PlayRun beforeRun{0, "", before};
    ASSERT_EQ(var(beforeRun, "저장함"), 1) << saved.out;
    ASSERT_EQ(var(beforeRun, "터치스레드"), 1) << "the area's tap started a thread\n" << saved.out;
    ASSERT_EQ(var(beforeRun, "트리거수"), 1);
    ASSERT_EQ(var(beforeRun, "대사후"), nullptr) << "the talk line waits";

    // What the slot holds: the music and the effect, the filter's shader with its uniform, the trigger.
    const json p = slotFile("7", "p");
    ASSERT_TRUE(p.is_object());
    EXPECT_FALSE(p["bgm"].is_null()) << p["bgm"];
    EXPECT_EQ(p["sound"].size(), 1u) << p["sound"];
    ASSERT_FALSE(p["shader"].empty());
    EXPECT_TRUE(p["shader"][0]["uniform"].contains("power")) << p["shader"];
    EXPECT_EQ(slotFile("7", "hxvm_state")["vtg"].size(), 1u);
    EXPECT_FALSE(slotFile("7", "dialog")["callstack"].is_null()) << "the talk line's wait is kept";

    // The second run loads the slot: everything is back as it was when the slot was written.
    PlayRun loaded = playScene("불러오기7.hbx", 3, {{{"t", 2.9}, {"dump", dir_.path("loaded.json")}}});
    ASSERT_EQ(loaded.status, 0) << loaded.out;
    EXPECT_NE(loaded.out.find("(Load called clear point)"), std::string::npos) << loaded.out;
    EXPECT_EQ(loaded.out.find("불러올 수 없습니다"), std::string::npos) << loaded.out;
    EXPECT_EQ(loaded.out.find("the restore failed"), std::string::npos) << loaded.out;
    const json atLoad = json::parse(readFile(dir_.path("loaded.json")), nullptr, false);
    PlayRun atLoadRun{0, "", atLoad};
    for (const char* name : {"트리거수", "터치스레드", "터치후", "대사후", "점수"})
        EXPECT_EQ(var(atLoadRun, name), var(beforeRun, name)) << name;
    // The saving hook's thread ended in the first run after its 저장; it ends the same way here.
    std::multiset<std::string> want = threads(beforeRun), got = threads(atLoadRun);
    EXPECT_EQ(got, want);
    const std::set<std::string> ids = nodeIds(atLoadRun);
    for (const std::string& id : nodeIds(beforeRun)) EXPECT_TRUE(ids.count(id)) << id;

    // Going on: the first tap ends the click wait, the second the talk line; the trigger fires again.
    PlayRun on = playScene("불러오기7.hbx", 6, {tapAt(3.0, 640, 360), tapAt(4.0, 640, 360), tapAt(4.6, 640, 360)});
    ASSERT_EQ(on.status, 0) << on.out;
    EXPECT_EQ(var(on, "터치후"), 1) << on.out;
    EXPECT_EQ(var(on, "대사후"), 1) << on.out;
    EXPECT_EQ(var(on, "트리거수"), 2);
    // The slot written after the load holds the same music, effect and shader.
    const json next = slotFile("8", "p");
    ASSERT_TRUE(next.is_object()) << on.out;
    EXPECT_EQ(next["bgm"], p["bgm"]);
    EXPECT_EQ(next["sound"].size(), 1u);
    ASSERT_EQ(next["shader"].size(), p["shader"].size());
    EXPECT_EQ(next["shader"][0]["uniform"], p["shader"][0]["uniform"]);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// An update of the game that only rewrites a talk line keeps the slot; one that moves an
// instruction refuses it with a message and the game goes on.
TEST_F(SaveLoadHeadless, ASlotLoadsAfterATalkLineIsRewrittenButNotAfterAnInstructionMoved) {
    packWithScenes();
    PlayRun saved = playScene("왕복.hbx", 4, {tapAt(1.0, 40, 690), keyDown(3.0), keyUp(3.05), {{"t", 3.5}, {"dump", dir_.path("before.json")}}});
    ASSERT_EQ(saved.status, 0) << saved.out;
    const json before = json::parse(readFile(dir_.path("before.json")), nullptr, false);
    ASSERT_EQ(var(PlayRun{0, "", before}, "저장함"), 1) << saved.out;

    packWithScenes(replaced(kScene, "왕복하는 대사.", "고쳐 쓴 대사, 조금 더 길게."));
    PlayRun loaded = playScene("불러오기7.hbx", 3, {{{"t", 2.9}, {"dump", dir_.path("loaded.json")}}});
    ASSERT_EQ(loaded.status, 0) << loaded.out;
    EXPECT_EQ(loaded.out.find("불러올 수 없습니다"), std::string::npos) << loaded.out;
    EXPECT_NE(loaded.out.find("(Load called clear point)"), std::string::npos) << loaded.out;
    const json atLoad = json::parse(readFile(dir_.path("loaded.json")), nullptr, false);
    EXPECT_EQ(threads(PlayRun{0, "", atLoad}), threads(PlayRun{0, "", before}));
    EXPECT_EQ(var(PlayRun{0, "", atLoad}, "트리거수"), 1);

    packWithScenes(replaced(kScene, "  set 트리거수 = 0\n  call 배경음(파일명=\"Small happiness.mp3\", 반복=\"예\", 볼륨=0.8)\n",
                            "  call 배경음(파일명=\"Small happiness.mp3\", 반복=\"예\", 볼륨=0.8)\n  set 트리거수 = 0\n"));
    PlayRun refused = playScene("불러오기7.hbx", 3, {{{"t", 2.9}, {"dump", dir_.path("refused.json")}}});
    ASSERT_EQ(refused.status, 0) << refused.out;
    EXPECT_NE(refused.out.find("[불러오기] 저장 7을(를) 불러올 수 없습니다: the slot was saved by another version of the game"),
              std::string::npos)
        << refused.out;
    EXPECT_EQ(refused.out.find("(Load called clear point)"), std::string::npos) << refused.out;
    // The loading scene went on past its 불러오기 (its second instruction) into its own stop.
    const json after = json::parse(readFile(dir_.path("refused.json")), nullptr, false);
    ASSERT_TRUE(after.is_object()) << refused.out;
    ASSERT_EQ(after["threads"].size(), 1u) << after["threads"];
    EXPECT_EQ(after["threads"][0]["at"]["macro"], "불러오기7.hbx");
    EXPECT_GT(after["threads"][0]["at"]["instruction"].get<int>(), 2) << after["threads"];
}

TEST_F(SaveLoadHeadless, TheStorySavedAtItsFirstTalkLineIsLoadedThereAndReadsOn) {
    packWithScenes();
    // The dump just before the key: the line waits, as it does when the hook saves.
    PlayRun saved = playScene("이야기왕복.hbx", 9, {{{"t", 7.9}, {"dump", dir_.path("before.json")}}, keyDown(8.0), keyUp(8.05)});
    ASSERT_EQ(saved.status, 0) << saved.out;
    const json before = json::parse(readFile(dir_.path("before.json")), nullptr, false);
    ASSERT_TRUE(before.is_object()) << saved.out;
    const json dialog = slotFile("9", "dialog");
    ASSERT_TRUE(dialog.is_object()) << saved.out;
    ASSERT_FALSE(dialog["callstack"].is_null()) << "saved while a line waits\n" << saved.out;

    PlayRun loaded = playScene("불러오기9.hbx", 3, {{{"t", 2.9}, {"dump", dir_.path("loaded.json")}}});
    ASSERT_EQ(loaded.status, 0) << loaded.out;
    EXPECT_EQ(loaded.out.find("불러올 수 없습니다"), std::string::npos) << loaded.out;
    EXPECT_EQ(loaded.out.find("the restore failed"), std::string::npos) << loaded.out;
    const json atLoad = json::parse(readFile(dir_.path("loaded.json")), nullptr, false);
    EXPECT_EQ(threads(PlayRun{0, "", atLoad}), threads(PlayRun{0, "", before}));

    // A tap reads on: the story thread stands one talk line further than where it was saved.
    PlayRun on = playScene("불러오기9.hbx", 5, {tapAt(3.5, 640, 360), {{"t", 4.9}, {"dump", dir_.path("on.json")}}});
    ASSERT_EQ(on.status, 0) << on.out;
    const json after = json::parse(readFile(dir_.path("on.json")), nullptr, false);
    auto storyAt = [](const json& d) {
        for (const auto& t : d["threads"])
            for (const auto& f : t["frames"])
                if (f["macro"].get<std::string>().find("시나리오") != std::string::npos) return f["instruction"].get<int>();
        return -1;
    };
    ASSERT_GT(storyAt(atLoad), 0) << atLoad["threads"];
    EXPECT_GT(storyAt(after), storyAt(atLoad)) << after["threads"];
}

}  // namespace
