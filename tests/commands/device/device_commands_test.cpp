// The device service commands through the real libdef.hbx: on the desktop (not Android, every bridge
// call refused) and against the fake Android side, with its two answers, the ad macro's one-shot
// adEndCall and the download's 1-second deviceWaitResume.
#include "CommandFixture.h"
#include "FakeAndroid.h"
#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/Timer.h"
#include "commands/OutsideWaits.h"
#include "vm/VmState.h"

namespace {

using commandtest::answers;
using commandtest::fails;
using Call = commandtest::FakeAndroid::Call;

// Gives the library a browser and no device, which is how the commands see a desktop. The browser
// records the addresses it is asked to open instead of showing them, and the fixture keeps its own
// pointer so that the tests can read that record.
class DesktopDeviceTest : public commandtest::CommandTest {
protected:
    commands::CommandLibrary::Services services() override {
        commands::CommandLibrary::Services s;
        s.browser = browser;
        return s;
    }
    std::shared_ptr<commandtest::RecordingBrowser> browser = std::make_shared<commandtest::RecordingBrowser>();
};

// Gives the library a fake device in place of the Android bridge. The fake records each bridge
// call in calls, answers from replies by method name, and lets a test deliver the late answers
// itself through adEnded and downloadEnded.
class AndroidDeviceTest : public commandtest::CommandTest {
protected:
    commands::CommandLibrary::Services services() override {
        commands::CommandLibrary::Services s;
        s.device = android;
        return s;
    }
    std::shared_ptr<commandtest::FakeAndroid> android = std::make_shared<commandtest::FakeAndroid>();
    // The JNI signature of a method without parameters that returns a String, expected with the
    // package name and folder queries.
    const std::string kString = "()Ljava/lang/String;";
};

TEST_F(DesktopDeviceTest, OffAndroidEachCommandConvertsItsArgumentsAndLeavesItsDefaultResult) {
    struct Case {
        const char* call;
        double result;
    };
    const Case cases[] = {
        {"로그(텍스트=\"안녕\")", 0},
        {"광고(배너=\"예\")", 0},
        {"벙글광고초기화(앱아이디=\"app\")", 0},
        {"로컬푸시(타이틀=\"t\", 텍스트=\"x\", 일=\"하루\", 초=3)", 0},
        {"확장파일검사(타입=\"메인\", 버전=3)", 0},
        {"확장파일다운로드()", 1},
        {"확장파일마운트(타입=\"메인\", 버전=3)", 0},
        {"진동(시간=\"길게\")", 0},
    };
    for (const auto& c : cases) {
        printed.clear();
        // The result starts as 9, a value no row expects, so a command that left the variable
        // untouched would show. The line after the call sets "다음", which tells whether the thread
        // was paused.
        runBody(std::string("  set 결과 = 9\n  set 결과 = ") + c.call + "\n  set 다음 = 1\n");
        EXPECT_EQ(var("결과"), vm::Value(c.result)) << c.call;
        EXPECT_EQ(num("다음"), 1) << c.call << ": the thread goes on at once";
        // The bridge reports a failed call with a line that starts this way. Off Android a refused
        // call must stay silent, whatever else the command prints.
        for (const auto& line : printed) EXPECT_EQ(line.find("DeviceNativeCall"), std::string::npos) << c.call << ": " << line;
        // Back to 0, or the 1 of this row would hide a paused thread in the next.
        vm().assign("다음", 0.0);
    }
    // The table includes a mount with valid arguments, and even that adds no archive to the search
    // list off Android.
    EXPECT_TRUE(api().FindZip.empty());
    EXPECT_EQ(liveThreads(), 0);
}

TEST_F(DesktopDeviceTest, TheLogPrintsItsText) {
    runBody("  call 로그(텍스트=\"한 줄\")\n  call 로그(텍스트=42)\n");
    EXPECT_EQ(printed, (std::vector<std::string>{"한 줄", "42"}));
}

TEST_F(DesktopDeviceTest, TheVungleAdOffAndroidSetsItsLengthAndStartsItsMacroAtOnce) {
    module("m.hbx", "macro 광고끝\n  set 본길이 = 벙글광고표기.길이\nend\n");
    vm().OpenHBX("m.hbx");
    runBody("  call 벙글광고표기(매크로=\"광고끝\")\n  set 그다음 = 본길이\n");
    // Without a device there is no ad to measure, so the length is the fixed 15.01. It is set
    // before the macro starts, since the macro itself copies it into "본길이".
    EXPECT_EQ(num("본길이"), 15.01);
    EXPECT_EQ(num("그다음"), 15.01) << "the macro ran before the next line";
}

TEST_F(DesktopDeviceTest, TheBrowserOpensOnlyHttpAndHttpsAddresses) {
    struct Case {
        const char* address;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.org/store?id=1", true},
        {"http://example.org", true},
        {"ftp://example.org/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.org/a b", false},
        {"https://", false},
        {"", false},
        {"--help", false},
    };
    for (const auto& c : cases) {
        browser->opened.clear();
        printed.clear();
        runBody(std::string("  call 브라우저(주소=\"") + c.address + "\")\n  set 간다 = 1\n");
        // Compares the whole record, so an accepted address must be opened exactly once and
        // unchanged, and a refused one must leave the record empty.
        EXPECT_EQ(browser->opened, c.opened ? std::vector<std::string>{c.address} : std::vector<std::string>{}) << c.address;
        EXPECT_EQ(printedLine("브라우저 opens only http and https addresses"), !c.opened) << c.address;
        EXPECT_EQ(num("간다"), 1) << c.address;
        vm().assign("간다", 0.0);
    }
}

TEST_F(AndroidDeviceTest, EveryCommandCallsItsBridgeMethod) {
    struct Case {
        const char* call;
        Call expected;
    };
    // Each row gives the bridge method, its arguments and its signature, with nullopt where the
    // command passes none. The push row shows the conversion: 1, "2" and "x" arrive as 1, 2 and 0,
    // and the last number is 10 because the call writes no 초. In the expansion rows a missing
    // version or size becomes the text "1" or "0", and "패치" is sent as "fetch".
    const Case cases[] = {
        {"로그(텍스트=\"토스트\")", {"Android_Toast", {"토스트", 1.0}, std::nullopt}},
        {"광고(배너=\"예\")", {"ADS_Banner", {}, std::nullopt}},
        {"광고(배너=\"아니오\")", {"ADS_Fullscreen", {}, std::nullopt}},
        {"광고()", {"ADS_Fullscreen", {}, std::nullopt}},
        {"벙글광고초기화(앱아이디=\"app-1\")", {"VungleInit", {"app-1"}, std::nullopt}},
        {"벙글광고표기(매크로=\"끝\")", {"VunglePlay", {}, std::nullopt}},
        {"로컬푸시(타이틀=\"제목\", 텍스트=\"본문\", 일=1, 시=\"2\", 분=\"x\")",
         {"Device_LocalPush", {"제목", "본문", 1.0, 2.0, 0.0, 10.0}, std::nullopt}},
        {"확장파일검사(타입=\"메인\", 버전=3, 파일크기=1024)",
         {"ExtensionFile_IsFileExists", {"main", 3.0, "1024"},
          "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Z"}},
        {"확장파일검사(타입=\"패치\")",
         {"ExtensionFile_IsFileExists", {"fetch", "1", "0"}, "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Z"}},
    };
    for (const auto& c : cases) {
        android->calls.clear();
        runBody(std::string("  call ") + c.call + "\n");
        // Equality with a one-element list also rules out a second bridge call by the same
        // command.
        EXPECT_EQ(android->calls, std::vector<Call>{c.expected}) << c.call;
    }
    android->calls.clear();
    runBody("  call 진동(시간=5)\n");
    EXPECT_TRUE(android->calls.empty()) << "vibration does nothing on any platform";
}

TEST_F(AndroidDeviceTest, TheExpansionCheckCountsOnlyATrueAnswerAsPresent) {
    struct Case {
        commands::BridgeReply reply;
        double result;
        bool errorLine;
    };
    // The error row matters because -7 is not zero: read as a truth value it would count as a
    // present file.
    const Case cases[] = {
        {answers(true), 1, false},
        {answers(false), 0, false},
        {fails(-7), 0, true},  // an error code is no answer
    };
    for (const auto& c : cases) {
        printed.clear();
        android->replies["ExtensionFile_IsFileExists"] = c.reply;
        runBody("  set 있음 = 확장파일검사(타입=\"메인\")\n");
        EXPECT_EQ(var("있음"), vm::Value(c.result));
        EXPECT_EQ(printedLine("DeviceNativeCall ExtensionFile_IsFileExists failed with the error code -7"), c.errorLine);
        // The answer is logged for true and for false alike, and is left out when the call failed
        // and there is no answer to show.
        EXPECT_EQ(printedLine("The ret is:"), !c.errorLine);
    }
}

TEST_F(AndroidDeviceTest, MountingJoinsTheArchiveListUnderTheDevicesFolderAndPackage) {
    android->replies["AppPackageName"] = answers("com.example.kova");
    android->replies["OBBDirPath"] = answers("/sdcard/obb");
    // The path is folder, type, version, package and ".obb", so type "메인" with version 3 gives
    // main.3 and the package name. "그외" is not a known type and falls to "fetch", with version 1
    // since none is written. The third call repeats the first and is listed again: mounting does
    // not drop duplicates.
    runBody("  call 확장파일마운트(타입=\"메인\", 버전=3)\n  call 확장파일마운트(타입=\"그외\")\n  call 확장파일마운트(타입=\"메인\", 버전=3)\n");
    EXPECT_EQ(api().FindZip, (std::vector<std::string>{"/sdcard/obb/main.3.com.example.kova.obb",
                                                       "/sdcard/obb/fetch.1.com.example.kova.obb",
                                                       "/sdcard/obb/main.3.com.example.kova.obb"}));
    EXPECT_TRUE(printedLine("HBX_ANDROIDEXTENSION_MOUNT >> /sdcard/obb/main.3.com.example.kova.obb"));
    // The package name is asked for before the folder, and both as methods returning a String.
    EXPECT_EQ(android->calls.front(), (Call{"AppPackageName", {}, kString}));
    EXPECT_EQ(android->calls.at(1), (Call{"OBBDirPath", {}, kString}));
}

TEST_F(AndroidDeviceTest, AMountWhoseFolderTheDeviceCannotGiveMountsNothing) {
    android->replies["AppPackageName"] = answers("com.example.kova");
    // The package name is known here and the folder query fails. A path built from half the
    // answers must not reach the search list, and the thread must still go on.
    android->replies["OBBDirPath"] = fails(3);
    runBody("  call 확장파일마운트(타입=\"메인\", 버전=3)\n  set 간다 = 1\n");
    EXPECT_TRUE(api().FindZip.empty());
    EXPECT_EQ(num("간다"), 1);
}

TEST_F(AndroidDeviceTest, ADownloadWaitsForTheAnswerAndResumesASecondLaterWithIt) {
    module("m.hbx",
           "macro 받기\n  set 받음 = 확장파일다운로드()\n  set 끝남 = 1\nend\n"
           "macro 또받기\n  set 또받음 = 확장파일다운로드()\n  set 또끝남 = 1\nend\n");
    vm().OpenHBX("m.hbx");
    // The macro is called directly and no frame runs yet, so the download has been sent while the
    // thread stands paused on its result.
    vm().call("받기");
    EXPECT_EQ(android->calls, std::vector<Call>{(Call{"ExtensionFile_Download", {}, std::nullopt})});
    EXPECT_EQ(num("끝남"), 0) << "the thread waits";

    printed.clear();
    // Just one download can be waited for at a time. The refused call returns 1, the same result
    // the command has off Android, and leaves the first wait as it was.
    vm().call("또받기");
    EXPECT_EQ(num("또끝남"), 1) << "a second download is refused and its thread goes on";
    EXPECT_EQ(num("또받음"), 1);
    EXPECT_TRUE(printedLine("확장파일다운로드: ignored, an Android wait is in progress"));
    EXPECT_EQ(android->calls.size(), 1u) << "nothing is sent again";

    frames(10);
    // The second is counted from this answer and not from the request, so the ten frames before it
    // do not shorten the delay. The checks bracket the resume: still paused after 58 frames,
    // resumed by 62.
    android->downloadEnded("2");
    frames(58);
    EXPECT_EQ(num("끝남"), 0) << "not before a second has passed";
    frames(4);
    EXPECT_EQ(num("끝남"), 1);
    EXPECT_EQ(num("받음"), 2);

    // The wait is cleared by the resume, so the next call is sent to the device instead of being
    // refused.
    vm().call("또받기");
    EXPECT_EQ(android->calls.size(), 2u) << "the wait ended with the resume";
}

TEST_F(AndroidDeviceTest, ADownloadAnsweredInsideItsCallStillResumesASecondLaterWithTheAnswer) {
    // The answer arrives before the bridge call has returned, when the calling thread has not
    // paused yet. Resuming at once would find nothing to resume and leave the thread paused for
    // good, so the one-second delay has to hold here too.
    android->duringCall = [this](const std::string& method) {
        if (method == "ExtensionFile_Download") android->downloadEnded(4);
    };
    runBody("  set 받음 = 확장파일다운로드()\n  set 끝남 = 1\n");
    EXPECT_EQ(num("끝남"), 0) << "the thread waits";
    frames(56);
    EXPECT_EQ(num("끝남"), 0);
    frames(6);
    EXPECT_EQ(num("끝남"), 1);
    EXPECT_EQ(num("받음"), 4);
}

TEST_F(AndroidDeviceTest, ADownloadThatCannotStartDoesNotLeaveItsThreadWaiting) {
    // When the bridge call itself fails, no answer will ever come. The command must therefore take
    // back its wait and go on with the result 1.
    android->replies["ExtensionFile_Download"] = fails(5);
    runBody("  set 받음 = 확장파일다운로드()\n  set 끝남 = 1\n");
    EXPECT_EQ(num("끝남"), 1);
    EXPECT_EQ(num("받음"), 1);
    EXPECT_TRUE(commands::waitingThreads(library().context()).empty());
}

TEST_F(AndroidDeviceTest, AnAnswerForAThreadThatEndedOrThatALoadReplacedResumesNothing) {
    // The macro counts in "끝남" instead of setting it to 1, so the value would also show how often
    // a thread was resumed.
    module("m.hbx", "macro 받기\n  set 받음 = 확장파일다운로드()\n  set 끝남 = 끝남 + 1\nend\n");
    vm().OpenHBX("m.hbx");

    // The waiting thread ends and no thread is left: the answer raises nothing and is dropped.
    vm().call("받기");
    vm().discardThreads();
    // Checks the premise of this part: with a thread left over, the answer could land on it and
    // the part would test something else.
    ASSERT_TRUE(vm().loops().empty());
    printed.clear();
    EXPECT_NO_THROW(android->downloadEnded(1));
    // Seventy frames are more than the one-second delay, so a resume that was still scheduled
    // would have fired by now.
    EXPECT_NO_THROW(frames(70));
    EXPECT_TRUE(printed.empty());

    // The waiting thread ends; another takes its index.
    vm().call("받기");
    vm().discardThreads();
    // "기다림" pauses for a reason of its own. It gets the index the discarded download thread had,
    // so a wait remembered by index alone would wake it.
    module("n.hbx", "macro 기다림\n  call 멈춤()\n  set 깨어남 = 1\nend\n");
    vm().OpenHBX("n.hbx");
    vm().call("기다림");
    ASSERT_EQ(vm().loops().size(), 1u);
    android->downloadEnded(7);
    frames(70);
    EXPECT_EQ(num("깨어남"), 0) << "an unrelated thread under the same index is not resumed";
    // The answer 7 must not be written into the other thread either, even if that thread stays
    // paused.
    EXPECT_EQ(vm().loops().front()->returnValue, vm::Value(0.0));
    vm().discardThreads();

    // A load replaces the waiting thread: the library initialisation ends the wait.
    vm().call("받기");
    // The state is taken while the download is pending and put back at once, which replaces the
    // waiting thread by a rebuilt one. init() follows as in a load, and it is the step that ends
    // the wait held outside the machine.
    auto [state, positions] = vm::getState(vm());
    ASSERT_TRUE(vm::setState(vm(), state).ok());
    library().init();
    printed.clear();
    android->downloadEnded(3);
    // Looks for the timer itself, since a resume that was scheduled and then did nothing would
    // leave no trace in the variables.
    for (const auto& t : api()._regist_.Timers.values())
        EXPECT_NE(t->kind, "deviceWaitResume") << "the answer found no wait and started nothing";
    frames(70);
    EXPECT_EQ(num("끝남"), 0) << "the restored thread is not resumed by the old answer";
    EXPECT_TRUE(printed.empty());
    // A wait that survived init() would make this call be refused as a second download, and
    // nothing would be sent.
    vm().call("받기");
    EXPECT_EQ(android->calls.back().method, "ExtensionFile_Download") << "a new download is taken after the load";
}

TEST_F(AndroidDeviceTest, TheAdsEndStartsTheStoredMacroOnceFromAOneShot) {
    module("m.hbx", "macro 광고끝\n  set 본길이 = 벙글광고표기.길이\n  set 끝횟수 = 끝횟수 + 1\nend\n");
    vm().OpenHBX("m.hbx");
    runBody("  call 벙글광고표기(매크로=\"광고끝\")\n  set 간다 = 1\n");
    EXPECT_EQ(num("간다"), 1) << "the thread does not wait for the ad";
    // The length is unknown until the device reports it, and the variable is nil rather than 0 in
    // the meantime.
    EXPECT_TRUE(var("벙글광고표기.길이").isNil());

    // The device's answer does two things at different times: it stores the length at once, and it
    // leaves the macro to a timer so that script code does not run inside the device's call.
    android->adEnded(30.5);
    EXPECT_EQ(num("끝횟수"), 0) << "never inside the device's call";
    EXPECT_EQ(num("벙글광고표기.길이"), 30.5);
    std::shared_ptr<kova::Timer> oneShot;
    for (const auto& t : api()._regist_.Timers.values())
        if (t->kind == "adEndCall") oneShot = t;
    ASSERT_NE(oneShot, nullptr);
    // A time of 0 makes the one-shot due on the next tick.
    EXPECT_EQ(oneShot->time, 0.0);
    // The second answer comes before the one-shot has fired. It must neither start the macro again
    // nor replace 30.5 by 99, which the macro would otherwise read.
    android->adEnded(99);
    frames(2);
    EXPECT_EQ(num("끝횟수"), 1) << "a second answer is ignored";
    EXPECT_EQ(num("본길이"), 30.5);
}

TEST_F(AndroidDeviceTest, AFailingAdMacroIsPrintedAndTheTickGoesOn) {
    runBody("  call 벙글광고표기(매크로=\"없는매크로\")\n");
    module("m.hbx", "macro 틱\n  set 틱수 = 틱수 + 1\nend\n");
    vm().OpenHBX("m.hbx");
    // The repeating timer is the witness: if the failing macro broke off the tick, "틱수" would stop
    // growing.
    runBody("  call 타이머(아이디=\"t\", 매크로=\"틱\", 시간=0.01)\n");
    android->adEnded(1);
    frames(3);
    EXPECT_GE(num("틱수"), 1);

    // A stored one-shot that names no macro fails inside the firing: printed on the console.
    printed.clear();
    // The empty object is the stored data, so the "macro" entry is missing. Restoring still
    // succeeds, and the lack shows only when the timer fires.
    kova::TimerRecord record{std::nullopt, 0.0, false, true, std::nullopt, nlohmann::json::object()};
    ASSERT_TRUE(api().handlerKinds().restoreTimer(kova::HandlerDescriptor{"adEndCall"}, record).ok());
    // The count is taken before the frames run, so that growth after the failure is told apart
    // from the ticks counted earlier.
    const double ticks = num("틱수");
    frames(3);
    EXPECT_TRUE(printedLine("adEndCall: the timer names no macro")) << testing::PrintToString(printed);
    EXPECT_GT(num("틱수"), ticks) << "the ticks go on";
}

// What a save keeps of the two one-shots, built again through their kinds as a load does.
TEST_F(AndroidDeviceTest, TheOneShotsAreRebuiltFromTheirStoredForms) {
    module("m.hbx",
           "macro 광고끝\n  set 광고횟수 = 광고횟수 + 1\nend\n"
           "macro 받기\n  set 받음 = 확장파일다운로드()\n  set 끝남 = 1\nend\n");
    vm().OpenHBX("m.hbx");
    struct Case {
        const char* kind;
        nlohmann::json userdata;
        const char* variable;
        bool waiting;  // a download waits when the timer is rebuilt
    };
    // The last two rows differ only in whether a download is pending. The resume timer carries no
    // data of its own and finds its thread through the wait, so without one it fires and changes
    // nothing.
    const Case cases[] = {
        {"adEndCall", {{"macro", "광고끝"}}, "광고횟수", false},
        {"deviceWaitResume", nlohmann::json::object(), "끝남", true},
        {"deviceWaitResume", nlohmann::json::object(), "끝남", false},
    };
    for (const auto& c : cases) {
        // Two rows share "끝남", and the last expects 0 after the one before it has set 1.
        vm().assign(c.variable, 0.0);
        if (c.waiting) vm().call("받기");
        // The data goes through text and back, as it would in a save file.
        kova::TimerRecord record{std::nullopt, 0.0, false, true, std::nullopt, nlohmann::json::parse(c.userdata.dump())};
        auto rebuilt = api().handlerKinds().restoreTimer(kova::HandlerDescriptor{c.kind}, record);
        ASSERT_TRUE(rebuilt.ok()) << rebuilt.error;
        EXPECT_EQ(rebuilt.value->kind, c.kind);
        frames(2);
        const bool expectRun = std::string(c.kind) == "adEndCall" || c.waiting;
        EXPECT_EQ(num(c.variable), expectRun ? 1 : 0) << c.kind;
        // Ends what is left of the row's threads, so that the next one starts without any.
        vm().discardThreads();
    }
}

}  // namespace
