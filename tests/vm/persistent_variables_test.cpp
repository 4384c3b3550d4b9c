/*
 * Follows "$" variables and settings from the machine to their files and back. A Session stands
 * for one start of the player: load fills the machine from UserDefault.data, an assignment that
 * changes a "$" value marks the store dirty, and VarFlush writes the file. Settings take a shorter
 * way, since each SettingSave reads UserSettings.data, changes one key and writes it back.
 * Dropping one Session and starting another on the same folder plays a restart. Much of the rest
 * is about files that cannot be used: they count as empty, and the unreadable ones are kept under
 * a second name before anything replaces them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>

#include "VmFixture.h"
#include "native/JsonText.h"
#include "native/StringFile.h"
#include "LogCapture.h"
#include "TempFolder.h"
#include "vm/Machine.h"
#include "vm/PersistentVariables.h"

using nlohmann::json;
using vm::Value;
using testing_support::FileSizeLimit;
using testing_support::LogCapture;
using testing_support::TempFolder;

namespace {

// One start of the player: a machine, the process's native store and the run-scene loading.
struct Session {
    // Members are built in this order and destroyed in reverse, so the list outlives the machine
    // whose print hook fills it, and the store exists before pv is built on it.
    std::vector<std::string> printed;
    vm::Machine vm;
    native::PersistentStore store;
    vm::PersistentVariables pv;

    explicit Session(const std::string& folder) : store(folder + "/UserDefault.data"), pv(store, folder) {
        // The hook goes in before init and load, so that lines printed while loading are caught
        // too. It holds this, so a Session must stay at one address; start() therefore hands it
        // out on the heap.
        vm.hooks.print = [this](const std::string& s) { printed.push_back(s); };
        vm.init();
        // This is where pv first gets to know the machine. After it, vm.assign on a "$" name
        // reaches the store.
        pv.load(vm);
    }
    bool printedLine(const std::string& part) const {
        for (const auto& p : printed)
            if (p.find(part) != std::string::npos) return true;
        return false;
    }
};

struct PersistentFiles : ::testing::Test {
    TempFolder dir;
    std::string userDefault = dir.file("UserDefault.data");
    std::string settings = dir.file("UserSettings.data");

    void writeFile(const std::string& path, const std::string& text) {
        // FILE_SaveString returns an error text, or nullopt when the write succeeded. ASSERT
        // leaves just this helper, so the calling test carries on after a failed write.
        ASSERT_EQ(native::FILE_SaveString(path, text), std::nullopt);
    }
    std::unique_ptr<Session> start() { return std::make_unique<Session>(dir.path()); }
    // The file as strict JSON (invalid UTF-8 makes this fail).
    json fileJson(const std::string& path) {
        auto text = native::FILE_LoadString(path);
        EXPECT_TRUE(text.has_value()) << path;
        // An absent file becomes JSON null, so the caller's comparison fails with a readable
        // difference instead of the parse throwing on empty text.
        return json::parse(text.value_or("null"));
    }
};

}  // namespace

TEST_F(PersistentFiles, LoadsNumbersTextsAndBooleans) {
    writeFile(userDefault, R"({"$text": 0.001, "$name": "5", "$flag": true, "$off": false,
                               "$gameend": 1, "$이름": "값"})");
    auto s = start();
    EXPECT_EQ(s->vm.vars().get("$text"), Value(0.001));
    EXPECT_EQ(s->vm.vars().get("$name"), Value("5"));
    EXPECT_EQ(s->vm.vars().get("$flag"), Value(true));
    EXPECT_EQ(*s->vm.vars().raw("$off"), Value(false));
    EXPECT_EQ(s->vm.vars().get("$gameend"), Value(1));
    EXPECT_EQ(s->vm.vars().get("$이름"), Value("값"));
    EXPECT_TRUE(s->printed.empty());
    EXPECT_FALSE(s->pv.dirty());

    // What was read counts as saved already.
    for (const char* name : {"$text", "$name", "$flag", "$gameend"}) s->pv.VarSave(name, s->vm.vars().get(name));
    s->pv.VarSave("$off", false);
    EXPECT_FALSE(s->pv.dirty());
}

TEST_F(PersistentFiles, AMissingFileStartsEmptySilently) {
    LogCapture log;
    auto s = start();
    EXPECT_EQ(s->vm.vars().size(), 0u);
    EXPECT_TRUE(s->printed.empty());
    EXPECT_TRUE(log.lines().empty());
    s->vm.assign("$a", 2);
    s->pv.VarFlush();
    EXPECT_EQ(fileJson(userDefault), json({{"$a", 2}}));
    // The exact list of names also shows that the flush leaves no temporary file behind and that
    // an absent file yields no ".unreadable" copy.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"UserDefault.data"});
}

// A file that is UTF-8 but not JSON counts as empty; before the next flush replaces it, it is
// kept whole beside it, so the unlock flag and the options can be had back from the copy.
TEST_F(PersistentFiles, AFileThatIsNotJsonIsReportedAndKeptBeforeItIsReplaced) {
    // In the table below size() - 1 drops just the closing brace, and 24 bytes end right after the
    // colon that follows "$text". Offsets count from 0, so a cut file is reported at its own
    // length. In "{not json" the "n" could still begin null, and the "o" at byte 2 is the first
    // that does not fit.
    const std::string whole = R"({"$gameend": 1, "$text": 0.5, "$이름": "값"})";
    const std::string kept = userDefault + ".unreadable";
    struct Case {
        const char* name;
        std::string content;
        std::string line;
    };
    const Case cases[] = {
        {"cut short", whole.substr(0, whole.size() - 1), "not JSON at byte " + std::to_string(whole.size() - 1)},
        {"cut inside a text", whole.substr(0, 24), "not JSON at byte 24"},
        {"a quote for the closing brace", whole.substr(0, whole.size() - 1) + "'",
         "not JSON at byte " + std::to_string(whole.size() - 1)},
        {"empty", "", "not JSON at byte 0"},
        {"not JSON at all", "{not json", "not JSON at byte 2"},
        {"a list", R"([{"$gameend": 1}])", "not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a copy left by the previous case could pass for the one expected now.
        std::filesystem::remove(kept);
        writeFile(userDefault, c.content);
        {
            // The capture has to be open before start(), because loading is what reports the file.
            LogCapture log;
            auto s = start();
            EXPECT_EQ(s->vm.vars().size(), 0u);
            EXPECT_TRUE(log.contains("UserDefault.data: " + c.line +
                                     ", so the file counts as empty; its content is kept in " + kept))
                << (log.lines().empty() ? "" : log.lines().front());
            // The copy is checked before the flush: load makes it, so the content is already kept
            // when the original is replaced.
            EXPECT_EQ(native::FILE_LoadString(kept), c.content);
            s->vm.assign("$a", 2);
            s->pv.VarFlush();
        }
        EXPECT_EQ(fileJson(userDefault), json({{"$a", 2}}));
        EXPECT_EQ(native::FILE_LoadString(kept), c.content) << "the flush leaves the copy";
    }
    // The copy of a cut file still shows the flag to whoever mends it.
    writeFile(userDefault, whole.substr(0, whole.size() - 1));
    // The Session is dropped at once; loading alone is enough to make the copy.
    start();
    EXPECT_NE(native::FILE_LoadString(kept).value_or("").find(R"("$gameend": 1)"), std::string::npos);

    const std::string cutSettings = R"({"volume": 3, "fullscreen": true)";
    writeFile(settings, cutSettings);
    auto s = start();
    // Opened after start(), so the line expected below can come only from SettingSave, which reads
    // the settings file itself.
    LogCapture log;
    EXPECT_EQ(s->pv.SettingSave("fullscreen", false), std::nullopt);
    EXPECT_TRUE(log.contains("UserSettings.data: not JSON at byte"));
    EXPECT_EQ(native::FILE_LoadString(settings + ".unreadable"), cutSettings) << "kept before it was written over";
    // Nothing is salvaged from the cut text: volume is gone from the new file and survives only in
    // the kept copy.
    EXPECT_EQ(fileJson(settings), json({{"fullscreen", false}}));
}

// A path that is no regular file, or a file far too large, is not read at all: it counts as
// empty and is moved aside, so the next flush writes a plain file in its place.
TEST_F(PersistentFiles, AFileThatCannotBeReadIsMovedAsideUnread) {
    const std::string kept = userDefault + ".unreadable";
    struct Case {
        const char* name;
        // Each case builds its own kind of file, and does so inside the loop, once the path has
        // been cleared.
        std::function<void()> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", userDefault); },
         "not a regular file"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(userDefault.c_str(), 0600), 0); }, "not a regular file"},
        {"larger than the limit",
         [&] { std::filesystem::resize_file(dir.write("UserDefault.data", "{}"), native::kMaxLoadedFileBytes + 1); },
         "larger than 64 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(kept);
        // remove takes away a link itself and not what it points to, so /dev/zero is left alone.
        std::filesystem::remove(userDefault);
        // Reading these would go wrong in different ways: /dev/zero never ends, and opening a pipe
        // for reading can block until a writer appears. The last file is one byte over the limit,
        // so it tests the boundary itself.
        c.make();
        // symlink_status does not follow links, so the first case gives the type of the link and
        // not that of /dev/zero.
        const auto type = std::filesystem::symlink_status(userDefault).type();
        {
            LogCapture log;
            auto s = start();
            EXPECT_EQ(s->vm.vars().size(), 0u);
            EXPECT_TRUE(log.contains(std::string("UserDefault.data: not read (") + c.reason +
                                     "), so the file counts as empty; its content is kept in " + kept))
                << (log.lines().empty() ? "" : log.lines().front());
            EXPECT_EQ(std::filesystem::symlink_status(kept).type(), type) << "moved, not copied";
            s->vm.assign("$a", 2);
            s->pv.VarFlush();
        }
        // The flush must put a new file at the path; writing through the old link or pipe would
        // leave the type unchanged.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(userDefault)));
        EXPECT_EQ(fileJson(userDefault), json({{"$a", 2}}));
    }
}

TEST_F(PersistentFiles, BareScalarFileIsEmptyWithAMessage) {
    // All four are valid JSON, so the parser accepts them; what is wrong is the root, which has to
    // be an object to hold names.
    for (const char* content : {"5", "\"text\"", "true", "[1, 2]"}) {
        writeFile(userDefault, content);
        auto s = start();
        EXPECT_EQ(s->vm.vars().size(), 0u) << content;
        EXPECT_TRUE(s->printedLine("UserDefault.data")) << content;
        s->vm.assign("$a", 1);
        s->pv.VarFlush();
        EXPECT_EQ(fileJson(userDefault), json({{"$a", 1}})) << content;
    }
}

TEST_F(PersistentFiles, EntriesThatAreNotValuesAreSkipped) {
    // "$bytes" wraps a Base64 text, and "!" is not in that alphabet, so "$bad" has the right shape
    // but cannot be decoded.
    writeFile(userDefault, R"({"$ok": 2, "$list": [1], "$null": null, "$obj": {"x": 1}, "$bad": {"$bytes": "!!!!"}})");
    auto s = start();
    EXPECT_EQ(s->vm.vars().get("$ok"), Value(2));
    // The size shows that skipped entries leave no variable at all, not even one holding nil.
    EXPECT_EQ(s->vm.vars().size(), 1u);
    for (const char* name : {"$list", "$null", "$obj", "$bad"}) EXPECT_TRUE(s->printedLine(name)) << name;
}

TEST_F(PersistentFiles, AssignmentRecordsOnlyChangedValues) {
    writeFile(userDefault, R"({"$bgm": 0.5})");
    auto s = start();
    s->vm.assign("$bgm", 0.5);
    EXPECT_FALSE(s->pv.dirty());
    // With the file gone, a flush that wrote anything would bring it back, which makes "nothing
    // written" visible.
    std::filesystem::remove(userDefault);
    s->pv.VarFlush();
    EXPECT_FALSE(std::filesystem::exists(userDefault)) << "a clean store writes nothing";

    s->vm.assign("$bgm", 0.7);
    EXPECT_TRUE(s->pv.dirty());
    s->pv.VarFlush();
    EXPECT_FALSE(s->pv.dirty());
    EXPECT_EQ(fileJson(userDefault), json({{"$bgm", 0.7}}));
    s->pv.VarSave("$bgm", 0.7);
    EXPECT_FALSE(s->pv.dirty());
    // The comparison covers the kind as well as the spelling, so the text "0.7" replaces the
    // number 0.7 and the file gets quotes.
    s->pv.VarSave("$bgm", "0.7");
    EXPECT_TRUE(s->pv.dirty()) << "a text differs from the number it spells";
    s->pv.VarFlush();
    EXPECT_EQ(fileJson(userDefault), json({{"$bgm", "0.7"}}));
}

TEST(MachineAssign, CallsVarSaveOnceWhenAPersistentValueChanges) {
    vm::Machine m;
    m.init();
    m.assign("$x", 1);  // nothing installed yet: a plain write
    EXPECT_EQ(m.vars().get("$x"), Value(1));

    std::vector<std::string> calls;
    m.hooks.VarSave = [&](const std::string& name, const Value& v) {
        // Reading the variable inside the hook gives the old value, which pins the order: VarSave
        // is called before the machine writes the new one.
        calls.push_back(name + "=" + v.toText() + " over " + m.vars().get(name).toText());
    };
    m.assign("$x", 1);
    m.assign("$x", 2);
    m.assign("$x", 2);
    m.assign("$x", "2");
    m.assign("x", 5);
    m.assign("$y", Value());
    m.assign("$x", Value());
    // Seven assignments give three calls. Repeating 1 or 2 changes nothing, "x" lacks the "$", and
    // clearing "$y" changes nothing because it had no value. The text "2" over the number 2 does
    // count, though both print as 2.
    EXPECT_EQ(calls, (std::vector<std::string>{"$x=2 over 1", "$x=2 over 2", "$x=nil over 2"}));
    EXPECT_EQ(m.vars().raw("$x"), nullptr);
}

TEST_F(PersistentFiles, EveryKindSurvivesAFlushAndARestart) {
    // These are the first two bytes of a three-byte UTF-8 sequence. JSON text must be valid UTF-8,
    // so the value is stored as Base64 under "$bytes": EA B0 becomes "6rA=".
    const std::string cut("\xEA\xB0", 2);  // a Korean syllable cut by bytes
    struct Case {
        const char* name;
        Value value;
        json stored;
    };
    const Case cases[] = {
        {"$text", 0.001, 0.001},
        {"$big", 12345678901234567.0, 12345678901234567.0},
        {"$neg", -3, -3},
        {"$five", "5", "5"},
        {"$empty", "", ""},
        {"$korean", "안녕", "안녕"},
        {"$cut", cut, {{"$bytes", "6rA="}}},
        {"$on", true, true},
        {"$off", false, false},
        {"$inf", vm::div(1, 0), {{"$number", "inf"}}},
        {"$ninf", vm::div(-1, 0), {{"$number", "-inf"}}},
    };
    {
        auto s = start();
        for (const auto& c : cases) s->vm.assign(c.name, c.value);
        // NaN does not equal itself, so it cannot go through the table's comparisons and is
        // checked on its own with isnan.
        s->vm.assign("$nan", vm::div(0, 0));
        s->pv.VarFlush();
    }
    json file = fileJson(userDefault);
    for (const auto& c : cases) EXPECT_EQ(file[c.name], c.stored) << c.name;
    // JSON has no number for infinities or NaN, hence the "$number" wrapper with a text inside.
    EXPECT_EQ(file["$nan"], json({{"$number", "nan"}}));

    auto s = start();
    EXPECT_TRUE(s->printed.empty());
    for (const auto& c : cases) {
        const Value* v = s->vm.vars().raw(c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(*v, c.value) << c.name << ": " << v->toText();
        // Saving each restored value again must not make the store dirty, which shows that the
        // decoded form equals the original in kind and value.
        s->pv.VarSave(c.name, c.value);
    }
    ASSERT_NE(s->vm.vars().raw("$nan"), nullptr);
    EXPECT_TRUE(std::isnan(s->vm.vars().raw("$nan")->number()));
    EXPECT_FALSE(s->pv.dirty());
}

TEST_F(PersistentFiles, UnflushedValuesAreLostAtExit) {
    writeFile(userDefault, R"({"$a": 1})");
    // The temporary Session dies at the end of this statement. Its destruction must not flush, so
    // the next start reads the old 1.
    start()->vm.assign("$a", 2);
    EXPECT_EQ(start()->vm.vars().get("$a"), Value(1));
}

TEST_F(PersistentFiles, SavingNoValueRemovesTheName) {
    writeFile(userDefault, R"({"$a": 1, "$b": 2})");
    {
        auto s = start();
        // Removing a name the store does not have is no change, so it must not cause a write.
        s->pv.VarSave("$never", Value());
        EXPECT_FALSE(s->pv.dirty());
        s->vm.assign("$a", Value());
        s->pv.VarFlush();
        EXPECT_EQ(fileJson(userDefault), json({{"$b", 2}}));
    }
    auto s = start();
    EXPECT_EQ(s->vm.vars().raw("$a"), nullptr);
    s->pv.VarSave("$a", Value());
    EXPECT_FALSE(s->pv.dirty());
}

TEST_F(PersistentFiles, SettingSaveKeepsOtherKeys) {
    auto s = start();
    // The settings appear after the Session has started, so SettingSave has to read the file when
    // it is called and not rely on something loaded earlier.
    writeFile(settings, R"({"volume": 3, "name": "x", "nested": {"a": [1]}})");
    EXPECT_EQ(s->pv.SettingSave("fullscreen", true), std::nullopt);
    EXPECT_EQ(fileJson(settings), json::parse(R"({"volume": 3, "name": "x", "nested": {"a": [1]}, "fullscreen": true})"));
    EXPECT_EQ(s->pv.SettingSave("fullscreen", false), std::nullopt);
    EXPECT_EQ(vm::loadSettings(settings)["fullscreen"], false);
    // Still four keys after two saves: the second replaced fullscreen and added nothing.
    EXPECT_EQ(vm::loadSettings(settings).size(), 4u);

    // nullptr stands for no file at all, as opposed to "", which makes an empty file.
    for (const char* content : {(const char*)nullptr, "", "{broken", "5", "[true]"}) {
        std::filesystem::remove(settings);
        if (content) writeFile(settings, content);
        EXPECT_EQ(vm::loadSettings(settings), json::object());
        EXPECT_EQ(s->pv.SettingSave("fullscreen", true), std::nullopt);
        EXPECT_EQ(fileJson(settings), json({{"fullscreen", true}}));
    }
    // Each file that did not read was kept before it was replaced; the last one is there.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"UserSettings.data", "UserSettings.data.unreadable"}));
    EXPECT_EQ(native::FILE_LoadString(settings + ".unreadable"), "[true]");
}

TEST_F(PersistentFiles, FailedFlushKeepsTheOldFileAndTriesAgain) {
    auto s = start();
    s->vm.assign("$a", 1);
    s->pv.VarFlush();
    const auto before = native::FILE_LoadString(userDefault);

    s->vm.assign("$big", std::string(100000, 'b'));
    {
        // The limit lasts until the closing brace. The new value alone is 100000 bytes, far over
        // 1024, so this flush cannot finish its write.
        FileSizeLimit limit(1024);
        s->pv.VarFlush();
    }
    EXPECT_TRUE(s->printedLine("not saved"));
    EXPECT_EQ(native::FILE_LoadString(userDefault), before);
    // No half-written file may stay behind under another name either.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"UserDefault.data"});
    EXPECT_TRUE(s->pv.dirty());
    // No new assignment comes before this call: the failed flush left the store dirty, and that is
    // what makes the second one write.
    s->pv.VarFlush();
    EXPECT_FALSE(s->pv.dirty());
    EXPECT_EQ(fileJson(userDefault)["$big"].get<std::string>().size(), 100000u);
}

TEST_F(PersistentFiles, RemovedFolderIsReportedAndRecoveredFrom) {
    auto s = start();
    std::filesystem::remove_all(dir.root());
    s->vm.assign("$a", 1);
    s->pv.VarFlush();
    EXPECT_TRUE(s->printedLine("not saved"));
    EXPECT_TRUE(s->pv.dirty());
    // SettingSave hands its error back to the caller, whereas a failed VarFlush prints a line and
    // keeps its values for later.
    EXPECT_TRUE(s->pv.SettingSave("fullscreen", true).has_value());

    std::filesystem::create_directories(dir.root());
    s->pv.VarFlush();
    EXPECT_EQ(fileJson(userDefault), json({{"$a", 1}}));
}

TEST_F(PersistentFiles, ClearingAValueRecordedBeforeTheNextRunSceneRemovesIt) {
    auto s = start();
    s->vm.assign("$a", 5);  // recorded, not yet flushed
    s->vm.init();
    s->pv.load(s->vm);      // the next run-scene sequence: the file does not have $a
    // The file has no "$a", so the 5 comes from the store, which outlives vm.init(). A load that
    // took names from the file alone would lose it here.
    ASSERT_EQ(s->vm.vars().get("$a"), Value(5));
    s->vm.assign("$a", Value());
    s->vm.assign("$b", 1);
    s->pv.VarFlush();
    EXPECT_EQ(fileJson(userDefault), json({{"$b", 1}}));
    EXPECT_EQ(start()->vm.vars().raw("$a"), nullptr);
}

namespace {

// Opens and closes the given number of lists: 3 gives "[[[]]]".
std::string nestedArrays(int levels) { return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']'); }

}  // namespace

// Too deep to write back (or to free) with recursion: such an entry is dropped on load with a
// line, and the rest of the file goes on working, start after start.
TEST_F(PersistentFiles, DeeplyNestedEntriesAreDroppedSoTheFileCanBeWrittenAgain) {
    // The file's object is the first level: "$edge" reaches the limit of 64, "$over" passes it.
    writeFile(userDefault, "{\"$keep\": 1, \"$a\": " + nestedArrays(100000) + ", \"$edge\": " + nestedArrays(63) +
                               ", \"$over\": {\"x\": " + nestedArrays(63) + "}}");
    {
        LogCapture log;
        auto s = start();
        EXPECT_EQ(s->vm.vars().get("$keep"), Value(1));
        EXPECT_TRUE(log.contains("UserDefault.data: '$a' dropped: nested deeper than 64 levels"));
        EXPECT_TRUE(log.contains("'$over' dropped"));
        // "$edge" is one object plus 63 lists, 64 levels, and stays. "$over" has one more object
        // around its 63 lists, 65 levels, and goes.
        EXPECT_FALSE(log.contains("'$edge'"));
        s->vm.assign("$new", 2);
        s->pv.VarFlush();
        EXPECT_FALSE(s->pv.dirty());
    }
    // "$edge" is a list and so no script value, yet the flush writes it back: entries the machine
    // cannot use stay in the file unless they are too deep.
    EXPECT_EQ(fileJson(userDefault), json::parse(R"({"$keep": 1, "$new": 2, "$edge": )" + nestedArrays(63) + "}"));
    auto again = start();
    EXPECT_EQ(again->vm.vars().get("$new"), Value(2));

    writeFile(settings, "{\"volume\": 3, \"deep\": {\"a\": " + nestedArrays(100000) + "}}");
    LogCapture log;
    // The whole top-level entry goes, not just its deep part, so "deep" does not stay behind as an
    // empty object.
    EXPECT_EQ(vm::loadSettings(settings), json({{"volume", 3}}));
    EXPECT_TRUE(log.contains("UserSettings.data: 'deep' dropped"));
    EXPECT_EQ(again->pv.SettingSave("fullscreen", true), std::nullopt);
    EXPECT_EQ(fileJson(settings), json({{"volume", 3}, {"fullscreen", true}}));
}

// A file damaged by one byte cannot be parsed; before the next write replaces it, it is kept whole.
TEST_F(PersistentFiles, AFileWithABadByteIsReportedAndKeptBeforeItIsReplaced) {
    const std::string damaged = "{\"$keep\":1,\"$bad\":\"\xff\"}";
    const std::string kept = userDefault + ".unreadable";
    writeFile(userDefault, damaged);
    // An older copy is in the way on purpose: the newest unreadable content has to replace it.
    writeFile(kept, "an older copy");
    {
        LogCapture log;
        auto s = start();
        EXPECT_EQ(s->vm.vars().size(), 0u);
        // Counting from 0, the text up to and including the quote that opens the value fills bytes
        // 0 to 18, so the FF is byte 19.
        EXPECT_TRUE(log.contains("UserDefault.data: byte 19 is not UTF-8, so the file counts as empty; its content is kept in " + kept))
            << (log.lines().empty() ? "" : log.lines().front());
        EXPECT_EQ(native::FILE_LoadString(kept), damaged);
        s->vm.assign("$a", 1);
        s->pv.VarFlush();
    }
    EXPECT_EQ(fileJson(userDefault), json({{"$a", 1}}));
    {
        LogCapture log;
        auto s = start();
        EXPECT_EQ(s->vm.vars().get("$a"), Value(1));
        EXPECT_TRUE(log.lines().empty());
    }
    // A start that reads its file without trouble leaves the earlier copy alone.
    EXPECT_EQ(native::FILE_LoadString(kept), damaged);

    const std::string damagedSettings = "{\"volume\": 3, \"name\": \"\xea\xb0\"}";
    writeFile(settings, damagedSettings);
    LogCapture log;
    EXPECT_EQ(vm::loadSettings(settings), json::object());
    // Byte 23 is the EA that begins the cut sequence; the report points at its start, not at the
    // quote where it breaks off.
    EXPECT_TRUE(log.contains("UserSettings.data: byte 23 is not UTF-8"));
    EXPECT_EQ(native::FILE_LoadString(settings + ".unreadable"), damagedSettings);
    // loadSettings has already made a copy. Removing it shows that SettingSave makes its own.
    std::filesystem::remove(settings + ".unreadable");
    auto s = start();
    EXPECT_EQ(s->pv.SettingSave("fullscreen", true), std::nullopt);
    EXPECT_EQ(native::FILE_LoadString(settings + ".unreadable"), damagedSettings) << "kept before it was written over";
    EXPECT_EQ(fileJson(settings), json({{"fullscreen", true}}));
}

// Names cut by bytes are names like any other: they survive a restart and stay apart.
TEST_F(PersistentFiles, NamesThatAreNotUtf8SurviveARestart) {
    // "JOqw" is the Base64 of the bytes 24 EA B0, which are exactly cut1. The lookalike is
    // therefore the name most likely to be confused with cut1 once both are in one file.
    const std::string cut1 = "$\xEA\xB0", cut2 = "$\xEA\xB1", lookalike = std::string(native::kBytesKeyPrefix) + "JOqw";
    {
        auto s = start();
        s->vm.assign(cut1, 1);
        s->vm.assign(cut2, "둘");
        s->vm.assign("$이름", "값");
        s->store.SAVEVAR_SET_NUMBER(lookalike, 3);  // no "$" name looks encoded, but the store takes any name
        s->pv.VarFlush();
    }
    json file = fileJson(userDefault);
    // Four names went in and four keys came out, so the lookalike and cut1 did not fall together.
    EXPECT_EQ(file.size(), 4u);
    EXPECT_EQ(file["$이름"], "값") << "valid names are written as they are";
    {
        auto s = start();
        EXPECT_TRUE(s->printed.empty());
        EXPECT_EQ(s->vm.vars().get(cut1), Value(1));
        EXPECT_EQ(s->vm.vars().get(cut2), Value("둘"));
        EXPECT_EQ(s->vm.vars().get(lookalike), Value(3));
        for (const auto& name : {cut1, cut2}) s->pv.VarSave(name, s->vm.vars().get(name));
        EXPECT_FALSE(s->pv.dirty());
        s->vm.assign(cut1, Value());
        s->vm.assign(cut2, 5);
        s->pv.VarFlush();
    }
    auto s = start();
    EXPECT_EQ(s->vm.vars().raw(cut1), nullptr);
    EXPECT_EQ(s->vm.vars().get(cut2), Value(5));
    // Left are cut2, "$이름" and the lookalike; clearing cut1 removed its entry and no other.
    EXPECT_EQ(fileJson(userDefault).size(), 3u);
}
