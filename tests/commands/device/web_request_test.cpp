// "인터넷연결" through the real libdef.hbx against a real HTTP server on 127.0.0.1: the form body, GET
// and POST as the server sees them, failures resuming with 0, threads waiting side by side, the
// safety limits, and answers that arrive after a load.
#include <chrono>
#include <thread>

#include "CommandFixture.h"
#include "HttpServer.h"
#include "TlsServer.h"
#include "commands/OutsideWaits.h"
#include "vm/VmState.h"

namespace {

// Runs real requests against a server inside the test process. The reply depends on the wall clock
// and the resume on the frames, so the helpers advance both together. ask() starts a request,
// framesUntilSet() waits for its end, and framesFor() lets time pass when nothing is expected to
// happen.
class WebRequestTest : public commandtest::CommandTest {
protected:
    commands::CommandLibrary::Services services() override {
        commands::CommandLibrary::Services s;
        // The limits are small to keep the failure cases quick. The two-second total must stay
        // below the ten seconds of framesUntilSet, or the hanging request would fail the test
        // before it fails by itself.
        s.webLimits.connectSeconds = 2;
        s.webLimits.totalSeconds = 2;
        s.webLimits.maxReply = 4096;
        return s;
    }
    // Frames, in real time as well, until the variable is set (or ten seconds pass).
    bool framesUntilSet(const std::string& name) {
        // The deadline uses the steady clock, which changes of the system time do not move. A
        // false result means time ran out, and callers assert on it before they look at the reply.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (var(name).isNil() && std::chrono::steady_clock::now() < until) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return !var(name).isNil();
    }
    void framesFor(double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // A macro "요청" that asks for the address with the given arguments and stores the result.
    void requestMacro(const std::string& args) {
        // Modules are cached by path: each request macro gets a module of its own.
        const std::string name = "req" + std::to_string(++requests_) + ".hbx";
        // "응답" is set before "끝", so once "끝" is there the result belongs to this request and
        // needs no clearing beforehand.
        module(name, "macro 요청\n  set 응답 = 인터넷연결(" + args + ")\n  set 끝 = 1\nend\n");
        vm().OpenHBX(name);
    }
    // A fresh "요청" with the arguments, started with "끝" cleared.
    void ask(const std::string& args) {
        // A "끝" left over from the previous request would make framesUntilSet return at once,
        // before the new reply is in.
        vm().vars().eraseRaw("끝");
        requestMacro(args);
        vm().call("요청");
    }
    std::string quoted(const std::string& path) const { return "\"" + server.url(path) + "\""; }

    commandtest::HttpServer server;
    int requests_ = 0;
};

TEST_F(WebRequestTest, TheBodyIsFormEncodedWithKeysAsWrittenAndEmptyItemsKeepTheirAmpersand) {
    struct Case {
        const char* pairs;
        const char* body;
    };
    // The count fixes the number of items, written or not, and they are joined by "&". Two items
    // with only the first written give the item and a trailing "&"; three with only the second
    // give "&k=v&". Values are encoded, a space as "+" and "한" as its three UTF-8 bytes, while the
    // key "a b" keeps its space.
    const Case cases[] = {
        {"인자수=2, 키1=\"name\", 값1=\"a b&c\"", "name=a+b%26c&"},
        {"인자수=0", ""},
        {"인자수=2, 키1=\"a\", 값1=1, 키2=\"b\", 값2=\"한\"", "a=1&b=%ED%95%9C"},
        {"인자수=3, 키2=\"k\", 값2=\"v\"", "&k=v&"},
        {"인자수=1, 키1=\"a b\", 값1=\"x\"", "a b=x"},
    };
    for (const auto& c : cases) {
        ask("주소=" + quoted("/echo") + ", 타입=\"POST\", " + c.pairs);
        ASSERT_TRUE(framesUntilSet("끝")) << c.pairs;
        ASSERT_FALSE(server.requests().empty());
        EXPECT_EQ(server.requests().back().body, c.body) << c.pairs;
    }
}

TEST_F(WebRequestTest, GetSendsTheBodyAsTheQueryAndPostAsAForm) {
    ask("주소=" + quoted("/echo") + ", 타입=\"GET\", 인자수=1, 키1=\"q\", 값1=\"a b\"");
    ASSERT_TRUE(framesUntilSet("끝"));
    auto get = server.requests().back();
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.target, "/echo?q=a+b");
    EXPECT_EQ(get.body, "");
    // The echo joins method, target and body with spaces, so the empty body of a GET leaves a
    // space at the end.
    EXPECT_EQ(var("응답"), vm::Value("GET /echo?q=a+b "));

    ask("주소=" + quoted("/echo") + ", 타입=\"POST\", 인자수=1, 키1=\"q\", 값1=\"a b\"");
    ASSERT_TRUE(framesUntilSet("끝"));
    auto post = server.requests().back();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/echo");
    EXPECT_EQ(post.body, "q=a+b");
    EXPECT_EQ(post.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(var("응답"), vm::Value("POST /echo q=a+b"));
}

TEST_F(WebRequestTest, TheThreadWaitsForTheReplyWhichBecomesItsResult) {
    ask("주소=" + quoted("/ok") + ", 타입=\"GET\", 인자수=0");
    // No frame has run since the call, so even a reply that is already in cannot have resumed the
    // thread.
    EXPECT_TRUE(var("끝").isNil()) << "the thread waits";
    ASSERT_TRUE(framesUntilSet("끝"));
    EXPECT_EQ(var("응답"), vm::Value("안녕"));
    EXPECT_EQ(liveThreads(), 0);
}

TEST_F(WebRequestTest, FailuresResumeWithZeroAndPrintTheTwoLines) {
    struct Case {
        std::string path;
        std::string status;
    };
    const Case cases[] = {
        {"/missing", "404"},
        {"/big", "0"},           // larger than the cap
        {"/toftp", "0"},         // a redirect to another scheme
        {"/redirect?5", "0"},    // six redirects, one too many
        {"/hang", "0"},          // never answers within the time-out
    };
    // Larger than the 4096 bytes allowed by the fixture's limits, so the "/big" reply is broken
    // off.
    server.bigSize = 5000;
    for (const auto& c : cases) {
        printed.clear();
        ask("주소=" + quoted(c.path) + ", 타입=\"GET\", 인자수=0");
        ASSERT_TRUE(framesUntilSet("끝")) << c.path;
        // All five failures give the script the same 0; the cause is told apart only by the
        // printed status, which is the server's code for "/missing" and 0 for the others.
        EXPECT_EQ(var("응답"), vm::Value(0.0)) << c.path;
        EXPECT_TRUE(printedLine("xhr.readyState is:4")) << c.path;
        EXPECT_TRUE(printedLine("xhr.status is: " + c.status)) << c.path;
        for (const auto& line : printed) EXPECT_EQ(line.find("127.0.0.1"), std::string::npos) << "no address printed: " << line;
    }
    // The other side of the limit: the number in the path is one less than the redirects made, so
    // 4 gives five and passes where 5 gave six and failed.
    ask("주소=" + quoted("/redirect?4") + ", 타입=\"GET\", 인자수=0");
    ASSERT_TRUE(framesUntilSet("끝"));
    EXPECT_EQ(var("응답"), vm::Value("안녕")) << "five redirects are followed";
}

TEST_F(WebRequestTest, OnlyAStatusOf200To206GivesTheReplyAsTheResult) {
    // The rows 206 and 207 mark the upper edge: 207 is a success code in HTTP and is still
    // refused. The reply text is the same "s" for the accepted rows.
    const std::pair<int, bool> cases[] = {{200, true}, {201, true}, {203, true}, {206, true},
                                          {207, false}, {300, false}, {403, false}, {500, false}};
    for (const auto& [status, taken] : cases) {
        printed.clear();
        ask("주소=" + quoted("/status?" + std::to_string(status)) + ", 타입=\"GET\", 인자수=0");
        ASSERT_TRUE(framesUntilSet("끝")) << status;
        EXPECT_EQ(var("응답"), taken ? vm::Value("s") : vm::Value(0.0)) << status;
        // The status line belongs to failures, so an accepted reply must not print it.
        EXPECT_EQ(printedLine("xhr.status is: " + std::to_string(status)), !taken) << status;
    }
}

TEST_F(WebRequestTest, AnHttpsServerWhoseCertificateNoStoreTrustsIsRefused) {
    commandtest::TlsServer tls;
    printed.clear();
    ask("주소=\"" + tls.url("/x") + "\", 타입=\"GET\", 인자수=0");
    ASSERT_TRUE(framesUntilSet("끝"));
    EXPECT_EQ(var("응답"), vm::Value(0.0));
    EXPECT_TRUE(printedLine("xhr.status is: 0")) << testing::PrintToString(printed);
    // Status 0 alone would also fit a server that was never reached. A handshake that began and
    // did not finish shows that the certificate was the reason.
    EXPECT_GE(tls.handshakesBegun(), 1) << "the server was reached";
    EXPECT_EQ(tls.handshakesDone(), 0) << "the client broke off the handshake";
}

TEST_F(WebRequestTest, ARequestThatCannotBeMadeFailsBeforeThePauseAndTheThreadGoesOn) {
    // The rows leave out the address, the type or the count in turn, then give a method other than
    // GET and POST, a count that is no number, and addresses of other schemes.
    const std::string cases[] = {
        "타입=\"GET\", 인자수=0",
        "주소=" + quoted("/ok") + ", 인자수=0",
        "주소=" + quoted("/ok") + ", 타입=\"GET\"",
        "주소=" + quoted("/ok") + ", 타입=\"DELETE\", 인자수=0",
        "주소=" + quoted("/ok") + ", 타입=\"GET\", 인자수=\"둘\"",
        "주소=\"file:///etc/passwd\", 타입=\"GET\", 인자수=0",
        "주소=\"ftp://127.0.0.1/x\", 타입=\"GET\", 인자수=0",
    };
    for (const auto& args : cases) {
        ask(args);
        // Read straight after ask() with no frame in between, so "끝" can be set only if the thread
        // never paused.
        EXPECT_EQ(num("끝"), 1) << args;
        EXPECT_EQ(var("응답"), vm::Value(0.0)) << args;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WebRequestTest, TwoThreadsWaitingAtOnceEachGetTheirOwnReply) {
    module("two.hbx",
           "macro 첫째\n  set 첫응답 = 인터넷연결(주소=" + quoted("/echo") +
               ", 타입=\"GET\", 인자수=1, 키1=\"n\", 값1=1)\nend\n"
               "macro 둘째\n  set 둘응답 = 인터넷연결(주소=" + quoted("/echo") +
               ", 타입=\"GET\", 인자수=1, 키1=\"n\", 값1=2)\nend\n");
    vm().OpenHBX("two.hbx");
    vm().call("첫째");
    vm().call("둘째");
    // Both requests are pending together, each under its own thread number, which is what lets a
    // reply find its thread.
    EXPECT_EQ(commands::waitingThreads(library().context()), (std::vector<int>{1, 2}));
    // The replies may arrive in either order. Each variable is waited for separately, and the
    // differing n shows that they were not swapped.
    ASSERT_TRUE(framesUntilSet("첫응답"));
    ASSERT_TRUE(framesUntilSet("둘응답"));
    EXPECT_EQ(var("첫응답"), vm::Value("GET /echo?n=1 "));
    EXPECT_EQ(var("둘응답"), vm::Value("GET /echo?n=2 "));
    EXPECT_TRUE(commands::waitingThreads(library().context()).empty());
}

TEST_F(WebRequestTest, AfterALoadTheOldAnswerResumesNoThreadAndTheRestoredWaitResumesWithZero) {
    ask("주소=" + quoted("/hang") + ", 타입=\"GET\", 인자수=0");
    // Long enough for the request to reach the server, and well under the two-second limit, so it
    // is still pending when the state is taken.
    framesFor(0.2);
    ASSERT_EQ(server.requests().size(), 1u);
    const std::vector<int> waiting = commands::waitingThreads(library().context());
    ASSERT_EQ(waiting, std::vector<int>{1});

    // What a save keeps, restored as a load does; the thread is the saved one rebuilt.
    auto [state, positions] = vm::getState(vm());
    // Thread numbers start at 1 and positions is indexed from 0, hence the minus one. The call
    // hands back the rebuilt thread as restored.a, which is used below to resume it.
    auto restored = vm::setState(vm(), state, positions.at(waiting[0] - 1));
    ASSERT_TRUE(restored.ok()) << restored.error;
    // Lets the held request be answered now, after the threads were replaced. That answer belongs
    // to a thread that no longer exists.
    server.release();
    framesFor(0.5);
    EXPECT_TRUE(var("끝").isNil()) << "the answer to the old request resumes nothing";
    // The rebuilt thread is still there and still paused, so the missing "끝" does not come from a
    // thread that was lost.
    EXPECT_EQ(liveThreads(), 1);

    // The request cannot be taken up again after a load, so the rebuilt thread is released with 0,
    // the same result as a failed request.
    commands::resumeRestoredWaits(vm(), {restored.a});
    EXPECT_EQ(num("끝"), 1);
    EXPECT_EQ(var("응답"), vm::Value(0.0));
    EXPECT_EQ(server.requests().size(), 1u) << "nothing is sent again";
}

TEST_F(WebRequestTest, TheSavedFormOfTheWaitsNamesSlotPositionsAndResumesTheRestoredThreadsAfterTheLoad) {
    module("wait.hbx",
           "macro 잠깐\n  call 대기(시간=100)\nend\n"
           "macro 요청\n  set 응답 = 인터넷연결(주소=" + quoted("/hang") + ", 타입=\"GET\", 인자수=0)\n  set 끝 = 1\nend\n");
    vm().OpenHBX("wait.hbx");
    // This thread pauses on a timed wait and takes the first slot. The requesting thread is then
    // the second, so the stored list must pick it out instead of naming whatever is first.
    vm().call("잠깐");
    vm().call("요청");
    framesFor(0.2);
    auto [state, positions] = vm::getState(vm());
    const nlohmann::json stored = commands::savedWaits(library().context(), positions);
    EXPECT_EQ(stored, nlohmann::json::array({positions.at(1)})) << "only the thread waiting for the reply";
    EXPECT_EQ(commands::checkSavedWaits(stored), std::nullopt);
    // A null value stands for a save without such waits and is accepted.
    EXPECT_EQ(commands::checkSavedWaits(nlohmann::json()), std::nullopt);
    // The refused forms are a text, an array with 0, with a fraction or with null, and an object.
    // Valid is an array of whole numbers from 1 up.
    for (const char* bad : {R"("1")", R"([0])", R"([1.5])", R"({"a":1})", R"([null])"})
        EXPECT_NE(commands::checkSavedWaits(nlohmann::json::parse(bad)), std::nullopt) << bad;

    auto restored = vm::setState(vm(), state, positions.at(1));
    ASSERT_TRUE(restored.ok()) << restored.error;
    // The callback turns a stored position into the rebuilt thread. One thread is stored here, so
    // it can ignore its argument. Attaching only schedules the resume, which happens in the next
    // frame.
    commands::attachSavedWaits(library().context(), stored, [&](int) { return restored.a; });
    EXPECT_TRUE(var("끝").isNil()) << "not inside the load";
    frames(1);
    EXPECT_EQ(num("끝"), 1);
    EXPECT_EQ(var("응답"), vm::Value(0.0));
    server.release();
    framesFor(0.3);
    // The count is still the one request made before the save: neither the restore nor the late
    // answer led to another.
    EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
