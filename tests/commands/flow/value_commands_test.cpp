// The value commands through their libdef macros: results read back by the calling instruction,
// a fixed wall clock, a seeded uniform source, sheet documents as real files under the manifest.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "CommandFixture.h"
#include "api/UniformRandom.h"
#include "native/JsonObjectFile.h"
#include "native/PersistentStore.h"
#include "vm/PersistentVariables.h"

namespace {

using commands::PlatformId;

class ValueTest : public commandtest::CommandTest {
protected:
    // The result of one command call, as an instruction of a script reads it.
    vm::Value eval(const std::string& call) {
        // 결과 is overwritten by each call, but printed is not cleared. A test that checks the
        // output of a single call has to clear it first.
        runBody("  set 결과 = " + call + "\n");
        return var("결과");
    }
};

struct Case {
    const char* call;
    vm::Value expected;
};

TEST_F(ValueTest, NumbersConvertAndRound) {
    // 소수점버림 goes down to the next lower whole number and does not cut towards zero, so -4.2 gives
    // -5. 반올림 sends halves upwards, so 2.5 gives 3 but -2.5 gives -2.
    const Case cases[] = {
        {"수변환(값=\"12\")", 12},
        {"수변환(값=\"열둘\")", 0},
        {"수변환(값=\"3.7\")", 3.7},
        {"수변환(값=-2.25)", -2.25},
        {"수변환()", 0},
        {"소수점버림(수=4.7)", 4},
        {"소수점버림(수=-4.2)", -5},
        {"소수점버림(수=\"8.9\")", 8},
        {"반올림(수=2.5)", 3},
        {"반올림(수=-2.5)", -2},
        {"반올림(수=-0.5)", 0},
        {"반올림(수=1.49)", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(eval(c.call), c.expected) << c.call;
    // As doubles, -0.0 and 0 compare equal, so only the text form can reveal a leftover minus
    // sign.
    EXPECT_EQ(eval("반올림(수=-0.5)").toText(), "0") << "no negative zero";
    EXPECT_TRUE(printed.empty());
}

TEST_F(ValueTest, RoundingANonNumberFailsPrintedAndTheResultIsZero) {
    for (const char* call : {"소수점버림(수=\"넷\")", "반올림(수=\"반\")"}) {
        // Without this, the message of the first call would satisfy the check for the second.
        printed.clear();
        EXPECT_EQ(eval(call), vm::Value(0)) << call;
        EXPECT_FALSE(printed.empty()) << call;
    }
}

TEST_F(ValueTest, SubstringCutsBytesFromOneWithNegativePositionsFromTheEnd) {
    vm().vars().set("한글", "가나");  // three bytes a syllable
    // The results follow from a last position of start + length - 1, with negative positions
    // counted from the end. Start -2 and length 2 end at -1, which gives "ef"; start -100 and
    // length 102 end at 1, which gives "a". A start that is missing or no number counts as 0 and
    // such a length as 5: with neither given the cut runs from 0 to 4, "abcd", and with start "둘"
    // and length 3 from 0 to 2, "ab".
    const Case cases[] = {
        {"문자열일부(문자열=\"abcdef\", 시작=2, 길이=3)", "bcd"},
        {"문자열일부(문자열=\"abcdef\", 시작=-2, 길이=2)", "ef"},
        {"문자열일부(문자열=\"abcdef\", 시작=0, 길이=1)", ""},
        {"문자열일부(문자열=\"abcdef\")", "abcd"},
        {"문자열일부(문자열=\"abcdef\", 시작=1, 길이=5)", "abcde"},
        {"문자열일부(문자열=\"abcdef\", 시작=4, 길이=100)", "def"},
        {"문자열일부(문자열=\"abcdef\", 시작=-100, 길이=102)", "a"},
        {"문자열일부(문자열=\"abcdef\", 시작=5, 길이=-1)", ""},
        {"문자열일부(문자열=\"abcdef\", 시작=\"둘\", 길이=3)", "ab"},
        {"문자열일부(문자열=\"abcdef\", 시작=1, 길이=\"많이\")", "abcde"},
        {"문자열일부(문자열=\"abcdefgh\", 시작=2, 길이=\"\")", "bcdef"},
        {"문자열일부(문자열=123456, 시작=2, 길이=2)", "23"},
        {"문자열일부(문자열=한글, 시작=1, 길이=4)", "\xea\xb0\x80\xeb"},
        {"문자열일부(문자열=한글, 시작=4, 길이=3)", "나"},
    };
    // The cut ignores character borders. Four bytes of 한글 are the whole first syllable and one
    // byte of the second, so that expected value is not valid UTF-8.
    for (const auto& c : cases) EXPECT_EQ(eval(c.call), c.expected) << c.call;
    EXPECT_TRUE(printed.empty());
}

TEST_F(ValueTest, TypeCheckReadsThroughTheProjectDefault) {
    vm().vars().set("글", "x");
    vm().vars().set("수", 3);
    vm().vars().set("참", true);
    // Only the name with three leading underscores is set. Asking for 기본만 without them still finds
    // a number, because the lookup falls back to that default.
    vm().vars().set("___기본만", 7);
    // A boolean is neither text nor number and lands in the remaining group, while a name with no
    // value and no default has an answer of its own.
    const Case cases[] = {
        {"타입체크(변수명=\"글\")", "문자열"}, {"타입체크(변수명=\"수\")", "숫자"},
        {"타입체크(변수명=\"참\")", "그외"},   {"타입체크(변수명=\"기본만\")", "숫자"},
        {"타입체크(변수명=\"없는것\")", "없음"},
    };
    for (const auto& c : cases) EXPECT_EQ(eval(c.call), c.expected) << c.call;
}

TEST_F(ValueTest, JsonParseWalksMemberNames) {
    vm().vars().set("중첩", R"({"a": {"b": 5, "t": "글", "y": true}, "n": [1, 2]})");
    vm().vars().set("배열", "[3, 4]");
    vm().vars().set("깨짐", "{\"a\": ");
    // The key is a path of object member names split at slashes. A path ending on an object or an
    // array gives the fixed text "{배열}", and a step that cannot be taken gives 0. Array positions
    // are no member names, so "n/0" gives 0 as well. A document that is itself a plain value is
    // returned whatever the key: 7 with "a/b" stays 7. Broken text gives 0 without printing.
    const Case cases[] = {
        {"제이슨파싱(원문=중첩, 키=\"a/b\")", 5},
        {"제이슨파싱(원문=중첩, 키=\"a\")", "{배열}"},
        {"제이슨파싱(원문=중첩, 키=\"n\")", "{배열}"},
        {"제이슨파싱(원문=중첩, 키=\"a/c\")", 0},
        {"제이슨파싱(원문=중첩, 키=\"a/b/c\")", 0},
        {"제이슨파싱(원문=중첩, 키=\"a/t\")", "글"},
        {"제이슨파싱(원문=중첩, 키=\"a/y\")", true},
        {"제이슨파싱(원문=중첩, 키=\"n/0\")", 0},
        {"제이슨파싱(원문=중첩)", 0},
        {"제이슨파싱(원문=배열, 키=\"1\")", 0},
        {"제이슨파싱(원문=7, 키=\"a/b\")", 7},
        {"제이슨파싱(원문=\"\\\"글\\\"\", 키=\"x\")", "글"},
        {"제이슨파싱(원문=깨짐, 키=\"a\")", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(eval(c.call), c.expected) << c.call;
    EXPECT_TRUE(printed.empty());
}

TEST_F(ValueTest, VariableReadsAndWritesByComputedName) {
    vm().vars().set("이름", "점수");
    // The order matters, since the cases work on the same variables: the second writes 4 under the
    // computed name 점수1, the third reads it back and the fourth overwrites it. That 0 and the
    // empty text are stored shows that a write depends on the argument being present, not on its
    // value.
    const Case cases[] = {
        {"변수(아이디=\"없는\")", 0},
        {"변수(아이디=이름 + \"1\", 값=4)", 4},
        {"변수(아이디=\"점수1\")", 4},
        {"변수(아이디=\"점수1\", 값=0)", 0},
        {"변수(아이디=\"빈글\", 값=\"\")", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(eval(c.call), c.expected) << c.call;
    EXPECT_EQ(var("점수1"), vm::Value(0));
    ASSERT_NE(vm().vars().raw("빈글"), nullptr) << "the empty text is a value given";
}

class PersistentValueTest : public ValueTest {
protected:
    void SetUp() override {
        ValueTest::SetUp();
        // The variables are loaded before the first script line runs, so the changes measured in
        // the test are those of the script alone.
        persistent.load(vm());
    }
    native::PersistentStore store{writable_.path("UserDefault.data")};
    vm::PersistentVariables persistent{store, writable_.path()};
};

TEST_F(PersistentValueTest, VariableWithADollarNameWritesThePersistentStoreOncePerChange) {
    const std::string file = writable_.path("UserDefault.data");
    EXPECT_EQ(eval("변수(아이디=\"$점수\", 값=3)"), vm::Value(3));
    // Setting the variable only marks a change; the file is written by VarFlush(), which is called
    // by hand here.
    EXPECT_TRUE(persistent.dirty());
    persistent.VarFlush();
    EXPECT_EQ(native::readJsonObjectFile(file).object["$점수"], 3);
    // The file is removed but the variable keeps its 3 in memory, so the next call compares
    // against that value and not against the disk.
    std::filesystem::remove(file);
    EXPECT_EQ(eval("변수(아이디=\"$점수\", 값=3)"), vm::Value(3));
    EXPECT_FALSE(persistent.dirty()) << "the same value again writes nothing new";
}

TEST_F(ValueTest, EnvironmentReportsThePlayerAndThePlatform) {
    // These answers do not depend on the platform. An unknown kind and a missing one give 0
    // without an error.
    const Case fixed[] = {
        {"현재환경(종류=\"리모트\")", 1},
        {"현재환경(종류=\"프리뷰\")", 0},
        {"현재환경(종류=\"익스포트\")", 0},
        {"현재환경(종류=\"무엇\")", 0},
        {"현재환경()", 0},
    };
    for (const auto& c : fixed) EXPECT_EQ(eval(c.call), c.expected) << c.call;

    struct Platform {
        PlatformId id;
        vm::Value mobile, system;
    } platforms[] = {
        {PlatformId::Windows, 0, "윈도우즈"}, {PlatformId::MacOS, 0, "맥OS"}, {PlatformId::Android, 1, "안드로이드"},
        {PlatformId::IOS, 1, "iOS"},          {PlatformId::Other, 0, "알수없음"},
    };
    for (const auto& p : platforms) {
        // The platform is swapped in the live context between calls, so one machine can check all
        // five. This works only while the command reads it at each call and does not remember an
        // earlier answer.
        library().context().platform = p.id;
        EXPECT_EQ(eval("현재환경(종류=\"모바일\")"), p.mobile) << static_cast<int>(p.id);
        EXPECT_EQ(eval("현재환경(종류=\"운영체제\")"), p.system) << static_cast<int>(p.id);
    }
}

#if defined(__linux__) && !defined(__ANDROID__)
// The platform is left here as the build determined it. Android also defines __linux__, which is
// why the condition around this test rules it out.
TEST_F(ValueTest, DesktopLinuxIsNoPhoneAndNoKnownSystem) {
    EXPECT_EQ(eval("현재환경(종류=\"모바일\")"), vm::Value(0));
    EXPECT_EQ(eval("현재환경(종류=\"운영체제\")"), vm::Value("알수없음"));
}
#endif

// Sets TZ for the scope of a test and puts the old one back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        // The text is copied at once, because the pointer from getenv may no longer be valid after
        // setenv changes the variable.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        // The C library keeps its own idea of the zone; tzset makes it read the changed TZ.
        tzset();
    }
    ~ScopedTimeZone() {
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

TEST_F(ValueTest, DateInfoReadsTheWallClock) {
    ScopedTimeZone tz("UTC");
    // The fraction .75 is there to show that the seconds are cut and not rounded up to 903.
    clock_ = 1424405902.75;  // 2015-02-20 04:18:22.75 UTC
    const Case cases[] = {
        {"시간정보(타입=\"현재초\")", 1424405902},
        {"시간정보(타입=\"년월일\")", "2015-02-20"},
        {"시간정보(타입=\"년월일시분초\")", "2015-02-20 04:18:22"},
        {"시간정보(타입=\"요일\")", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(eval(c.call), c.expected) << c.call;
    // In this notation the number is what must be added to local time to reach UTC, so -9 means
    // nine hours ahead and 04:18 becomes 13:18. Scopes end in reverse order: this one puts UTC
    // back, then the outer one restores the original zone.
    ScopedTimeZone seoul("KST-9");
    EXPECT_EQ(eval("시간정보(타입=\"년월일시분초\")"), vm::Value("2015-02-20 13:18:22")) << "local time";
}

class RandomTest : public ValueTest {
protected:
    void SetUp() override {
        ValueTest::SetUp();
        // A fixed seed makes the draws the same at each run, so tests that expect to see every
        // value cannot fail by chance now and then.
        api().uniform = kova::seededUniform(20240601);
    }
    // n draws of one call; every one also left in 랜덤값.
    std::vector<double> draws(const std::string& call, int n) {
        std::vector<double> out;
        for (int i = 0; i < n; ++i) {
            const vm::Value v = eval(call);
            EXPECT_EQ(var("랜덤값"), v);
            // A result that is no number becomes NAN, which is unequal even to itself and so fails
            // the callers' whole-number check.
            out.push_back(v.toNumber().value_or(NAN));
        }
        return out;
    }
};

TEST_F(RandomTest, SwappedBoundsDrawEveryWholeNumberBetweenThem) {
    std::set<double> seen;
    // With ten possible values, 400 draws leave practically no chance of missing one, so the set
    // shows both that the bounds were put in order and that both ends can be drawn.
    for (double d : draws("랜덤(시작=10, 끝=1)", 400)) {
        EXPECT_EQ(d, std::floor(d));
        EXPECT_GE(d, 1);
        EXPECT_LE(d, 10);
        seen.insert(d);
    }
    EXPECT_EQ(seen.size(), 10u);
}

TEST_F(RandomTest, FractionalBoundsAreCutDownToWholeNumbersBeforeTheDraw) {
    const struct {
        const char* call;
        double first, last;  // every whole number from first to last is drawn, and nothing else
    } cases[] = {
        {"랜덤(시작=4.5, 끝=9)", 4, 9},  // the story's fall times
        {"랜덤(시작=\"4.5\", 끝=\"6.5\")", 4, 6},
        {"랜덤(시작=9, 끝=4.5)", 4, 9},
        {"랜덤(시작=-2.5, 끝=-0.5)", -3, -1},
        {"랜덤(시작=-0.5, 끝=0.5)", -1, 0},
        {"랜덤(시작=4.2, 끝=4.8)", 4, 4},
    };
    for (const auto& c : cases) {
        std::set<double> seen;
        for (double d : draws(c.call, 300)) {
            EXPECT_EQ(d, std::floor(d)) << c.call;
            seen.insert(d);
        }
        std::set<double> expected;
        for (double n = c.first; n <= c.last; ++n) expected.insert(n);
        // Comparing whole sets catches both a value that is never drawn and one that lies outside
        // the range.
        EXPECT_EQ(seen, expected) << c.call;
    }
}

TEST_F(RandomTest, EqualBoundsGiveTheBoundAndDefaultsSpanZeroToHundred) {
    EXPECT_EQ(eval("랜덤(시작=5, 끝=5)"), vm::Value(5));
    // Equal bounds come back untouched: 2.5 is not cut to 2, so the comparison of the bounds has
    // to happen before they are cut.
    EXPECT_EQ(eval("랜덤(시작=2.5, 끝=2.5)"), vm::Value(2.5));
    for (double d : draws("랜덤()", 200)) {
        EXPECT_GE(d, 0);
        EXPECT_LE(d, 100);
    }
}

TEST_F(RandomTest, EachDrawDropsTheFirstNumberOfTheSource) {
    kova::UniformSource copy = kova::seededUniform(99);
    // Both sources start from the same seed. The test advances its copy by hand exactly as the
    // command should advance the real one, so any difference in the numbers used shows up as a
    // wrong result.
    api().uniform = kova::seededUniform(99);
    for (int i = 0; i < 20; ++i) {
        copy();
        // The first number is thrown away and the second one scaled: 0.37 would give 1 +
        // floor(3.7) = 4.
        const double expected = 1 + std::floor(copy() * 10);
        EXPECT_EQ(eval("랜덤(시작=1, 끝=10)"), vm::Value(expected)) << i;
    }
    copy();  // equal bounds still drop one and draw nothing more
    eval("랜덤(시작=3, 끝=3)");
    copy();
    // This is the proof for the equal bounds above. Had that call used no number or two, the
    // sources would be out of step here and the remaining results would come from different
    // numbers.
    EXPECT_EQ(eval("랜덤(시작=0, 끝=1)"), vm::Value(std::floor(copy() * 2)));
}

TEST_F(RandomTest, ABoundThatIsNoNumberFailsAndLeavesTheVariable) {
    // The marker 42 would be lost if the failing call stored its 0 in the variable as a side
    // effect.
    vm().vars().set("랜덤값", 42);
    EXPECT_EQ(eval("랜덤(시작=\"처음\", 끝=3)"), vm::Value(0));
    EXPECT_FALSE(printed.empty());
    EXPECT_EQ(var("랜덤값"), vm::Value(42));
}

// Sheet documents under "etc/" of the manifest, packaged in the resource root.
class SheetTest : public ValueTest {
protected:
    void SetUp() override {
        ValueTest::SetUp();
        std::filesystem::create_directories(root_.path("etc"));
        std::filesystem::create_directories(writable_.path("etc"));
        // Scripts use the readable name and the manifest maps it to the packaged path, so a test
        // that changes a sheet must write to the pk_ path.
        api().FILES.set("etc/표.json", "etc/pk_table.json");
        api().FILES.set("etc/깨짐.json", "etc/pk_broken.json");
        root_.write("etc/pk_table.json", kTable);
        // The text stops in the middle of an object, so the file is found but cannot be decoded.
        root_.write("etc/pk_broken.json", "{\"primary\": ");
    }
    // Sheets are objects of rows, and rows are objects of columns, with the numbers as text keys.
    // "primary" names the sheet used when none is given, and 목록 is an array, a shape that does not
    // fit.
    static constexpr const char* kTable =
        R"({"primary": "인물", "인물": {"0": {"0": "이름", "1": "나이"}, "1": {"0": "하나", "1": 17}},
            "배경": {"2": {"3": "교실"}}, "목록": [[1, 2]]})";
};

TEST_F(SheetTest, CellsBySheetRowAndColumn) {
    // Row and column start at 0, so the bare call reads the heading "이름". 배경 has only row 2 and
    // therefore gives empty text without a position. 목록 does so too, although it has a first
    // element, because arrays are not read as rows. A missing or broken document is just as quiet.
    const Case cases[] = {
        {"엑셀(파일명=\"표.json\")", "이름"},
        {"엑셀(파일명=\"표.json\", 행=1, 열=1)", 17},
        {"엑셀(파일명=\"표.json\", 시트=\"인물\", 행=\"1\", 열=\"0\")", "하나"},
        {"엑셀(파일명=\"표.json\", 시트=\"배경\", 행=2, 열=3)", "교실"},
        {"엑셀(파일명=\"표.json\", 시트=\"배경\")", ""},
        {"엑셀(파일명=\"표.json\", 시트=\"없음\")", ""},
        {"엑셀(파일명=\"표.json\", 행=5)", ""},
        {"엑셀(파일명=\"표.json\", 시트=\"목록\")", ""},
        {"엑셀(파일명=\"없는.json\")", ""},
        {"엑셀(파일명=\"깨짐.json\")", ""},
        {"엑셀()", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(eval(c.call), c.expected) << c.call;
    EXPECT_TRUE(printed.empty());
}

TEST_F(SheetTest, ADocumentIsReadOnceAndAFailedDecodeIsTriedAgain) {
    EXPECT_EQ(eval("엑셀(파일명=\"표.json\")"), vm::Value("이름"));
    // The file changes on disk while the decoded document is still held, so an answer of 새것 would
    // mean it was read a second time.
    root_.write("etc/pk_table.json", R"({"primary": "a", "a": {"0": {"0": "새것"}}})");
    EXPECT_EQ(eval("엑셀(파일명=\"표.json\")"), vm::Value("이름")) << "the cache holds the first read";

    EXPECT_EQ(eval("엑셀(파일명=\"깨짐.json\")"), vm::Value(""));
    // The failure was not remembered, so a repaired file works at the next call, with no reset in
    // between.
    root_.write("etc/pk_broken.json", R"({"primary": "a", "a": {"0": {"0": "고침"}}})");
    EXPECT_EQ(eval("엑셀(파일명=\"깨짐.json\")"), vm::Value("고침"));

    library().resetState();
    EXPECT_EQ(eval("엑셀(파일명=\"표.json\")"), vm::Value("새것")) << "a fresh module state reads again";
}

TEST_F(SheetTest, ACopyInTheWritableFolderWinsInADevelopmentBuild) {
    // The copy lies under the same relative path as the packaged file, and that path is what makes
    // it take precedence.
    writable_.write("etc/pk_table.json", R"({"primary": "a", "a": {"0": {"0": "고친것"}}})");
    EXPECT_EQ(eval("엑셀(파일명=\"표.json\")"), vm::Value("고친것"));
}

class ExportedSheetTest : public SheetTest {
protected:
    commands::CommandLibrary::Services services() override {
        commands::CommandLibrary::Services s;
        s.exported = true;
        return s;
    }
};

TEST_F(ExportedSheetTest, AnExportedBuildReadsOnlyThePackagedSheet) {
    // The player's search paths: the package's folders, then the writable folder.
    api().files().setSearchPaths({"src", "res", writable_.path()});
    api().FILES.set("etc/빠짐.json", "etc/pk_missing.json");
    const std::string swapped = R"({"primary": "a", "a": {"0": {"0": "바꿔치기"}}})";
    writable_.write("etc/pk_table.json", swapped);
    writable_.write("etc/pk_missing.json", swapped);
    // One sheet exists in both places and must come from the package. The other exists only in the
    // writable folder and must count as missing, giving empty text.
    EXPECT_EQ(eval("엑셀(파일명=\"표.json\")"), vm::Value("이름"));
    EXPECT_EQ(eval("엑셀(파일명=\"빠짐.json\")"), vm::Value("")) << "a sheet missing from the package is not looked for there";
    EXPECT_EQ(eval("현재환경(종류=\"익스포트\")"), vm::Value(1));
}

}  // namespace
