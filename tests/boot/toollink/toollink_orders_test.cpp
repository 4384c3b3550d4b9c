/*
 * Drives a running link through a connected tool and checks what the orders do: the file list and
 * its answer, pushed files, the scene start, the folder query and an unknown order. A test
 * prepares the writable folder and the config first, then starts the link, connects and sends
 * frames. Results are read from the reply frames, from the files in the writable folder, and from
 * the fixture's record of panel lines, progress, dropped modules and scene runs. A push has no
 * reply, so tests send PATH behind it and wait for that answer before they look at the results.
 */
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include "ToolLinkFixture.h"
#include "base/Utf8.h"
#include "boot/toollink/ToolLinkDigest.h"

using namespace toollink_test;
using boot::digestOf;

namespace {

// The array becomes a set, so the order of the paths in an answer does not matter here, and a path
// listed twice would go unnoticed. A payload that is not JSON, or holds anything but strings,
// throws and fails the test.
std::set<std::string> pathsOf(const std::string& ulst) {
    auto j = nlohmann::json::parse(ulst);
    return j.get<std::set<std::string>>();
}

// A file that cannot be opened reads as "", the same as an empty one, so a test for empty content
// has to show by other means that the file exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A "PATH" round trip: everything sent before it has been carried out.
void sync(Tool& tool) {
    tool.send(frame("PATH", ""));
    // Takes the next unread frame whatever it is, so earlier replies must be read before the call.
    // A push that got a reply would show up here as a wrong order.
    auto reply = tool.readFrame();
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but
    // carries on.
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->order, "PATH");
}

}  // namespace

TEST_F(ToolLinkTest, FileListAnswersTheMissingAndDifferingPaths) {
    std::filesystem::create_directories(writable.path("scene"));
    writable.write("scene/hbx_a.hbc", "A");
    writable.write("b.png", "B");
    start();
    auto tool = connect();

    // Keys may use either separator: the backslash key here and the slash key in the second list
    // name the same file.
    nlohmann::json all = {{"scene\\hbx_a.hbc", digestOf("A")}, {"b.png", digestOf("B")}};
    tool->send(frame("flst", all.dump()));
    auto reply = tool->readFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->order, "ulst");
    EXPECT_EQ(reply->payload, "[]");

    nlohmann::json some = {{"scene/hbx_a.hbc", digestOf("A")},
                           {"b.png", digestOf("changed")},
                           {"c\\missing.txt", digestOf("x")},
                           {"scene", digestOf("")},  // a folder is no file
                           {"d.txt", 5}};
    // The file exists, so d.txt is asked for because its value 5 is no digest string, not because
    // it is missing.
    writable.write("d.txt", "");
    tool->send(frame("flst", some.dump()));
    reply = tool->readFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->order, "ulst");
    // scene/hbx_a.hbc is not in the answer because its digest matches; c\missing.txt comes back
    // with a slash.
    EXPECT_EQ(pathsOf(reply->payload), (std::set<std::string>{"b.png", "c/missing.txt", "scene", "d.txt"}));
    EXPECT_EQ(record.rebuilds, 2);  // each list may bring the remote screen back
}

// A key that would leave the writable folder is left out of the answer with a line; the others are
// answered and the connection goes on.
TEST_F(ToolLinkTest, FileListLeavesOutPathsOutsideTheWritableFolder) {
    testing_support::TempFolder outside;
    outside.write("secret", "s");
    std::filesystem::create_directories(writable.path("real"));
    ASSERT_EQ(::symlink(outside.path().c_str(), writable.path("link").c_str()), 0);
    ASSERT_EQ(::symlink(outside.path("secret").c_str(), writable.path("real/secret").c_str()), 0);
    writable.write("same.txt", "same");
    start();
    auto tool = connect();
    // This is the digest of the file outside. If the two links were followed, their content would
    // match and the paths would be left out of the answer just the same, so only the panel lines
    // below show that they were refused.
    const std::string s = digestOf("s");
    nlohmann::json list = {{"../x", s},       {"/etc/passwd", s}, {std::string("a\0b", 3), s}, {"link/secret", s},
                           {"real/secret", s}, {"missing.txt", s}, {"same.txt", digestOf("same")}};
    tool->send(frame("flst", list.dump()));
    auto reply = tool->readFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->order, "ulst");
    EXPECT_EQ(pathsOf(reply->payload), (std::set<std::string>{"missing.txt"}));
    for (const char* line : {"잘못된 경로 : '..' component: ../x", "잘못된 경로 : absolute path: /etc/passwd",
                             "잘못된 경로 : NUL byte: a\\x00b", "잘못된 경로 : symbolic link on the way: link/secret",
                             "잘못된 경로 : symbolic link on the way: real/secret"})
        EXPECT_TRUE(record.logged(line)) << line;
    EXPECT_FALSE(record.logged("연결 종료"));
    sync(*tool);

    // Files requested counts only the answered path.
    tool->send(frame("tran", tranPayload("", "missing.txt", "m")));
    sync(*tool);
    // One path was answered, so one stored file makes 100. With the five refused paths counted as
    // well it would be 100 / 6, about 16.7.
    EXPECT_EQ(record.progress, std::vector<double>{100});
}

TEST_F(ToolLinkTest, ListThatIsNoObjectGetsAnEmptyAnswer) {
    start();
    auto tool = connect();
    for (std::string payload : {"[\"a\"]", "{not json", "", "\"text\""}) {
        // One connection takes all four payloads, so the panel is emptied each time; otherwise the
        // line of an earlier payload would satisfy the check below.
        record.panel.clear();
        tool->send(frame("flst", payload));
        auto reply = tool->readFrame();
        ASSERT_TRUE(reply) << payload;
        EXPECT_EQ(reply->order, "ulst");
        EXPECT_EQ(reply->payload, "[]");
        EXPECT_TRUE(record.logged("파일 목록 오류 : file list is not a JSON object")) << payload;
    }
}

TEST_F(ToolLinkTest, LargeFilesAreDigestedOverSeveralPasses) {
    // 1 MiB at 64 KiB a pass takes 16 passes, so the two polls below cover 128 KiB at most and no
    // answer can be out yet.
    config.limits.digestBytesPerPass = 64 << 10;
    std::string big(1 << 20, 'z');
    writable.write("big.bin", big);
    start();
    auto tool = connect();
    nlohmann::json list = {{"big.bin", digestOf(big)}};
    tool->send(frame("flst", list.dump()));
    link->poll(0);
    link->poll(0);
    EXPECT_EQ(tool->unread(), "");  // not all of it yet
    auto reply = tool->readFrame();
    ASSERT_TRUE(reply);
    // An empty list means that the digest built up piece by piece equals the digest of the whole
    // content.
    EXPECT_EQ(reply->payload, "[]");
}

TEST_F(ToolLinkTest, PushedFileIsStoredAndItsModuleDropped) {
    start();
    auto tool = connect();
    std::string content;
    // Each byte value occurs once, so a push that stopped at a NUL or changed line ends would not
    // read back equal.
    for (int i = 0; i < 256; ++i) content += static_cast<char>(i);
    tool->send(frame("tran", tranPayload("scene", "hbx_new.hbc", content)));
    tool->send(frame("tran", tranPayload("", "top.txt", "top")));
    // An empty folder, as in the push before, is the writable folder itself. Here backslashes and
    // a trailing separator are accepted, and folders that do not exist yet are made.
    tool->send(frame("tran", tranPayload("image\\bg\\", "a.png", "png")));
    sync(*tool);
    EXPECT_EQ(readFile(writable.path("scene/hbx_new.hbc")), content);
    EXPECT_EQ(readFile(writable.path("top.txt")), "top");
    EXPECT_EQ(readFile(writable.path("image/bg/a.png")), "png");
    // The module name is the file name without folder and extension, whatever the type of file:
    // image\bg\a.png drops "a". The drops come in the order of the pushes.
    EXPECT_EQ(record.drops, (std::vector<std::string>{"hbx_new", "top", "a"}));
    EXPECT_TRUE(record.logged(writable.path("scene/hbx_new.hbc")));

    tool->send(frame("tran", tranPayload("scene", "hbx_new.hbc", "")));  // replaces, even by nothing
    sync(*tool);
    EXPECT_EQ(readFile(writable.path("scene/hbx_new.hbc")), "");
    // The listing also proves that the emptied file is still there, which readFile alone cannot.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(writable.path("scene"))) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"hbx_new.hbc"});  // no temporary file left
}

TEST_F(ToolLinkTest, ProgressCountsOnlyStoredFilesAndStaysWithinAHundred) {
    std::filesystem::create_directories(writable.path("a.txt"));  // a folder where a file should go
    start();
    auto tool = connect();
    nlohmann::json list = {{"a.txt", digestOf("a")}, {"b.txt", digestOf("b")}};
    tool->send(frame("flst", list.dump()));
    ASSERT_TRUE(tool->readFrame());
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) tool->send(frame("tran", tranPayload("", name, name)));
    sync(*tool);
    EXPECT_TRUE(record.logged("파일 저장 실패 : " + writable.path("a.txt")));
    // Two files were requested. a.txt fails, 0 of 2 is 0; b.txt makes 1 of 2, 50; c.txt was not
    // requested but counts, 2 of 2 is 100; d.txt would make 150 and is held at 100.
    EXPECT_EQ(record.progress, (std::vector<double>{0, 50, 100, 100}));
    EXPECT_EQ(readFile(writable.path("d.txt")), "d.txt");
}

TEST_F(ToolLinkTest, StartOrderRunsTheSceneAndAlwaysFinishes) {
    start();
    auto tool = connect();
    // The first four bytes of a payload are the line, with blanks allowed on either side, and the
    // rest is the scene path. In "9999scene/hbx_c.hbc" the number fills the field, so no blank
    // parts the two.
    struct Case {
        std::string payload;
        // What runScene receives: the path without its .hbc ending. From "scene/x.hbc.hbc" both
        // endings are taken off.
        std::string scene;
        // What runScene receives and the panel shows as startLine. 0 is passed on as it is, while
        // -5, -12 and a blank field become 1.
        int line;
        // The reply is "finish" either way, so the tool cannot tell from it that a scene failed.
        bool succeeds;
    } cases[] = {
        {"12  scene/hbx_a.hbc", "scene/hbx_a", 12, true},
        {"  0 scene/hbx_b", "scene/hbx_b", 0, true},
        {"7   scene/x.hbc.hbc", "scene/x", 7, false},
        {"9999scene/hbx_c.hbc", "scene/hbx_c", 9999, false},
        // No line, or one below the first: the scene starts at line 1.
        {"-5  scene/hbx_d", "scene/hbx_d", 1, true},
        {" -12scene/hbx_d", "scene/hbx_d", 1, true},
        {"    scene/hbx_e.hbc", "scene/hbx_e", 1, true},
    };
    for (const auto& c : cases) {
        record.runs.clear();
        record.panel.clear();
        record.runSucceeds = c.succeeds;
        tool->send(frame("ufin", c.payload));
        auto reply = tool->readFrame();
        ASSERT_TRUE(reply) << c.payload;
        EXPECT_EQ(reply->order, "ufin");
        EXPECT_EQ(reply->payload, "finish");
        EXPECT_EQ(record.runs, (std::vector<std::pair<std::string, int>>{{c.scene, c.line}}));
        auto at = std::find(record.panel.begin(), record.panel.end(), "업데이트 완료!");
        ASSERT_NE(at, record.panel.end());
        // at[1] to at[3] are read below, so four lines must remain from the found one on.
        ASSERT_GE(record.panel.end() - at, 4);
        EXPECT_EQ(at[1], "startLine=" + std::to_string(c.line));
        EXPECT_EQ(at[2], std::string(43, '='));
        // The panel shows the path as it was sent, with its ending.
        EXPECT_EQ(at[3], "씬 실행 " + c.payload.substr(4));
    }
}

TEST_F(ToolLinkTest, PollFromInsideTheRunSceneOnlyCountsTime) {
    // The link needs the host before it exists itself, so the callback captures this pointer by
    // reference and it is filled in once the link is built. The callback first runs in a later
    // poll, when the pointer is set.
    boot::ToolLink* self = nullptr;
    int inner = 0;
    auto h = host();
    h.runScene = [&](const std::string&, int) {
        // These calls run inside the poll that is carrying out ufin. If they handled orders too,
        // the waiting PATH could be answered before "finish"; the order of the two replies below
        // rules that out.
        for (int i = 0; i < 5; ++i, ++inner) self->poll(0.1);  // the sequence's wait ticks the scheduler
        return true;
    };
    link = std::make_unique<boot::ToolLink>(config, h);
    self = link.get();
    link->poll(0);
    auto tool = connect();
    tool->send(frame("ufin", "1   scene/hbx_a"));
    tool->send(frame("PATH", ""));
    auto reply = tool->readFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->payload, "finish");
    reply = tool->readFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->order, "PATH");
    // Five means that the scene ran once and that each nested poll returned.
    EXPECT_EQ(inner, 5);
}

TEST_F(ToolLinkTest, PathIsAnsweredWithTheWritableFolderAtOnce) {
    start();
    auto tool = connect();
    tool->send(frame("PATH", ""));  // nothing follows: answered all the same
    auto reply = tool->readFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->order, "PATH");
    EXPECT_EQ(reply->payload, writable.path());
    // A payload on PATH is read but does not change the answer.
    tool->send(frame("PATH", "ignored"));
    reply = tool->readFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->payload, writable.path());
}

TEST_F(ToolLinkTest, SizeWithTrailingBlanksIsRead) {
    writable.write("k", "K");
    start();
    auto tool = connect();
    std::string json = "{\"k\":\"" + digestOf("K") + "\"}";
    // Blanks after the opening brace are legal JSON, so they bring the text to exactly the 123
    // bytes the header announces without changing its meaning.
    json.insert(1, std::string(123 - json.size(), ' '));
    ASSERT_EQ(json.size(), 123u);
    // The header is written out by hand: four bytes of order, then a size field of 11 bytes, here
    // three digits and eight blanks.
    tool->send("flst123        " + json);
    auto reply = tool->readFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->payload, "[]");
}

TEST_F(ToolLinkTest, UnknownOrderIsDroppedAndTheConnectionGoesOn) {
    start();
    auto tool = connect();
    // The five payload bytes must be consumed along with the order, or the next header would be
    // read from the middle of them and sync would fail.
    tool->send(frame("zzzz", "hello"));
    sync(*tool);
    EXPECT_TRUE(record.logged("가비지 size:5"));
}

// The panel keeps 50 bytes of a reply line, cut before a letter that would not fit whole.
TEST_F(ToolLinkTest, ReplyLineIsCutAtAWholeLetter) {
    start();
    auto tool = connect();
    std::string letters;
    // Fifteen letters of 3 bytes are 45 bytes, so the payloads are 2 + 2 + 45 + 2 = 51 and 52
    // bytes long and both reply lines exceed the 50.
    for (int i = 0; i < 15; ++i) letters += "한";
    struct Case {
        std::string missing;
        std::string line;
    } cases[] = {
        // 14 bytes of "<<ulst<<51<<[\"", "ab", then 3-byte letters: the twelfth would take bytes 49 to 51.
        {"ab" + letters, "<<ulst<<51<<[\"ab" + letters.substr(0, 33)},
        // "abc": the twelfth letter ends at byte 50 and is kept.
        {"abc" + letters, "<<ulst<<52<<[\"abc" + letters.substr(0, 33)},
    };
    // Both lines keep eleven letters: 14 + 2 + 33 = 49, where one more letter would make 52, and
    // 14 + 3 + 33 = 50, which just fits.
    for (const auto& c : cases) {
        record.panel.clear();
        tool->send(frame("flst", nlohmann::json{{c.missing, digestOf("x")}}.dump()));
        ASSERT_TRUE(tool->readFrame());
        auto at = std::find_if(record.panel.begin(), record.panel.end(), [](const std::string& l) { return l.rfind("<<ulst", 0) == 0; });
        ASSERT_NE(at, record.panel.end()) << c.missing;
        EXPECT_EQ(*at, c.line);
        EXPECT_TRUE(base::isValidUtf8(*at)) << *at;
    }
}

TEST_F(ToolLinkTest, LogLinesOfOneExchange) {
    start();
    auto tool = connect();
    tool->send(frame("PATH", ""));
    ASSERT_TRUE(tool->readFrame());
    // Destroying the tool ends its connection; the link has to be pumped until it notices, or the
    // closing lines would not be in the panel yet.
    tool.reset();
    pumpUntil([&] { return link->connectionCount() == 0; });
    std::string size = std::to_string(writable.path().size());
    // A plain cut at 50 bytes matches the link's cut at a whole letter as long as the folder's
    // path is ASCII.
    std::string replyLine = ("<<PATH<<" + size + "<<" + writable.path()).substr(0, 50);
    // The whole panel is compared, so a line added, dropped or moved in the link fails here. The
    // rows are the start and the connection, the PATH header, its empty payload with the reply,
    // and the tool leaving.
    std::vector<std::string> expected = {
        "리모트 실행", "리모트 서버 정상 작동", "툴과 연결됨",
        ">> 데이터 수신", "명령 해석 중", "해더 입력 완료", "ok!",
        ">> 데이터 수신", "명령 인자 : PATH", replyLine,
        ">> 데이터 수신", "명령 해석 중", "리시브드 코드 : closed", "연결 종료\n", "해더 입력 완료", "정상 연결 해제.",
    };
    EXPECT_EQ(record.panel, expected);
    // The console is a separate output: this line is not among the panel lines above.
    EXPECT_TRUE(console.contains("order >> PATH"));
}
