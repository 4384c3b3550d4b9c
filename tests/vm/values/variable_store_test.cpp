/*
 * Checks how a variable table answers reads, what a write does to the actions watching a name, and
 * what is left after a reset. The tests write with set() and read back through two views: get(),
 * which can fall back on the value stored under "___" plus the name, and raw(), which points at
 * the stored entry or is null. The trigger tests share a fixture whose actions log the value they
 * see, so one log shows both the order of the runs and whether the write had landed yet. The last
 * test repeats the reset rules through Machine::init().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VmFixture.h"
#include "vm/Machine.h"
#include "vm/values/VariableStore.h"

using vm::TriggerAction;
using vm::Value;
using vm::VariableStore;

TEST(VariableStoreRead, RawValueThenProjectDefault) {
    VariableStore s;
    s.set("set", 5);
    s.set("___set", 9);
    s.set("___defaulted", "기본");
    // A stored false reads as if the name were unset: "off" goes on to its default and
    // "offNoDefault" ends at nil. The 0 below is an ordinary value and wins over its default 1.
    s.set("off", false);
    s.set("___off", "default of off");
    s.set("offNoDefault", false);
    s.set("zero", 0);
    s.set("___zero", 1);
    // As a default, false is handed back by get() as it is; compare ARGU() below, which passes
    // over it.
    s.set("___falseDefault", false);
    struct Case {
        const char* name;
        Value expected;
    };
    const Case cases[] = {
        {"set", 5},
        {"defaulted", "기본"},
        {"off", "default of off"},
        {"offNoDefault", Value()},
        {"zero", 0},
        {"unset", Value()},
        {"falseDefault", false},
        {"___set", 9},
    };
    for (const auto& c : cases) EXPECT_EQ(s.get(c.name), c.expected) << c.name;
    // ASSERT ends the test here on null, before the next line dereferences the pointer.
    ASSERT_NE(s.raw("off"), nullptr);
    EXPECT_EQ(*s.raw("off"), Value(false));
    EXPECT_EQ(s.raw("defaulted"), nullptr);
}

TEST(VariableStoreWrite, NoValueRemovesTheName) {
    VariableStore s;
    s.set("a", 1);
    s.set("b", "x");
    EXPECT_EQ(s.size(), 2u);
    s.set("a", Value());
    EXPECT_EQ(s.raw("a"), nullptr);
    EXPECT_EQ(s.size(), 1u);
    // Writing nil to a name that was not there must not leave an entry behind, so the count stays
    // at 1.
    s.set("never", Value());
    EXPECT_EQ(s.size(), 1u);
    std::vector<std::string> names;
    s.forEach([&](const std::string& k, const Value&) { names.push_back(k); });
    EXPECT_EQ(names, std::vector<std::string>{"b"});
}

namespace {

// A store whose trigger actions append "id:<value the action sees>" to a log.
struct TriggerStore : ::testing::Test {
    VariableStore s;
    std::vector<std::string> log;

    TriggerAction recorder(const std::string& id, const std::string& watched) {
        // The closure copies both strings because the action runs after the reference parameters
        // are gone. It reads through get(), so an unset name without a default is logged as "nil".
        return TriggerAction{[this, id, watched] { log.push_back(id + ":" + s.get(watched).toText()); },
                             nlohmann::json{{"id", id}}};
    }
    void watch(const std::string& id, const std::string& variable) {
        s.registVariableTrigger(id, variable, recorder(id, variable));
    }
};

}  // namespace

TEST_F(TriggerStore, ActionsRunInOrderBeforeTheValueIsStored) {
    // Stored before anything watches, so it leaves no log line. The later write of 2 logs 1 twice,
    // which shows that both actions ran while the old value was still in place.
    s.set("v", 1);
    watch("A", "v");
    watch("B", "v");
    s.set("v", 2);
    EXPECT_EQ(log, (std::vector<std::string>{"A:1", "B:1"}));
    EXPECT_EQ(s.get("v"), Value(2));
}

TEST_F(TriggerStore, OnlyAChangeOfTheRawValueRunsActions) {
    watch("A", "v");
    // From here get("v") already gives 7, yet the first step must run the action because the raw
    // entry is missing. This write runs nothing itself: the final count of 5 is just the five
    // steps marked true.
    s.set("___v", 7);
    struct Step {
        Value write;
        bool runs;
    };
    const Step steps[] = {
        {7, true},         // unset, even though the default is equal
        {7, false},        // the same value again
        {"7", true},       // a text over a number
        {"7", false},
        {false, true},
        {false, false},
        {Value(), true},   // removal
        {Value(), false},  // removing what is not there
        {0, true},
    };
    for (const auto& step : steps) {
        // The log is not cleared between steps, so each step is measured against its length
        // beforehand.
        size_t before = log.size();
        s.set("v", step.write);
        EXPECT_EQ(log.size() - before, step.runs ? 1u : 0u) << "writing " << step.write.toText();
        if (step.write.isNil()) EXPECT_EQ(s.raw("v"), nullptr);
        else EXPECT_EQ(*s.raw("v"), step.write);
    }
    s.set("other", 1);
    s.set("___v", 8);
    EXPECT_EQ(log.size(), 5u) << "writes to other names run nothing";
}

TEST_F(TriggerStore, ReRegisteringAnIdMovesItToTheEnd) {
    watch("A", "v");
    watch("B", "v");
    // The second registration replaces the first instead of adding to it: the next write logs two
    // entries, not three, with A now behind B.
    watch("A", "v");
    s.set("v", 1);
    EXPECT_EQ(log, (std::vector<std::string>{"B:nil", "A:nil"}));

    watch("B", "w");  // an id watches one variable at a time
    log.clear();
    s.set("v", 2);
    s.set("w", 3);
    // A sees 1, the value the first write left in v. B has stopped reacting to v and sees w before
    // its first value is stored.
    EXPECT_EQ(log, (std::vector<std::string>{"A:1", "B:nil"}));

    auto listed = s.triggers();
    ASSERT_EQ(listed.size(), 2u);
    // Entries are matched by id, so the test does not fix the order in which triggers() lists
    // them.
    for (const auto& t : listed) {
        EXPECT_EQ(t.variable, t.id == "A" ? "v" : "w");
        EXPECT_EQ(t.action->stored["id"], t.id);
    }
}

TEST_F(TriggerStore, UnregisteringForgetsOnlyThatId) {
    watch("A", "v");
    watch("B", "v");
    s.unregistVariableTrigger("A");
    // An unknown id, and an id already removed, are accepted without effect; B must survive both
    // calls.
    s.unregistVariableTrigger("unknown");
    s.unregistVariableTrigger("A");
    s.set("v", 1);
    EXPECT_EQ(log, std::vector<std::string>{"B:nil"});
    s.unregistVariableTrigger("B");
    s.set("v", 2);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_TRUE(s.triggers().empty());
}

TEST_F(TriggerStore, FailingActionAbortsTheWrite) {
    s.set("v", "old");
    watch("A", "v");
    // The throwing action stands between A and C. Its exception leaves set() before the value is
    // stored and before C runs, but what A has already logged is not undone.
    s.registVariableTrigger("bad", "v", TriggerAction{[] { throw vm::ScriptError("trigger failed"); }, {}});
    watch("C", "v");
    EXPECT_THROW(s.set("v", "new"), vm::ScriptError);
    EXPECT_EQ(s.get("v"), Value("old"));
    EXPECT_EQ(log, std::vector<std::string>{"A:old"});
}

TEST_F(TriggerStore, ActionMayReplaceTriggersDuringTheWrite) {
    s.registVariableTrigger("self", "v", TriggerAction{[this] {
        // The action removes its own registration and then goes on using its captured pointer, so
        // the store has to keep a running action alive until it returns.
        s.unregistVariableTrigger("self");
        s.unregistVariableTrigger("next");
        watch("late", "v");
        log.push_back("self");
    }, {}});
    watch("next", "v");
    s.set("v", 1);
    // Just the first entry is checked, which leaves open whether "next" or "late" also runs during
    // this write. The second write settles the list: "late" alone is left, and sees 1.
    EXPECT_EQ(log.front(), "self");
    EXPECT_EQ(s.get("v"), Value(1));
    log.clear();
    s.set("v", 2);
    EXPECT_EQ(log, std::vector<std::string>{"late:1"});
}

TEST(VariableStoreArgu, ArgumentVariableThenDefaultThenFallback) {
    // False counts as absent at both stages here, so a false default gives way to the fallback,
    // while an empty text is a value and is returned.
    struct Case {
        Value raw, projectDefault, expected;
    };
    const Case cases[] = {
        {"디졸브", "밝기", "디졸브"},
        {Value(), "밝기", "밝기"},
        {Value(), Value(), "페이드"},
        {false, "밝기", "밝기"},
        {false, Value(), "페이드"},
        {Value(), false, "페이드"},
        {3, Value(), 3},  // returned as stored, not converted
        {"", Value(), ""},
    };
    for (const auto& c : cases) {
        VariableStore s;
        // A nil in the table stores nothing, so those rows test names that are really missing. The
        // fresh store for each row keeps earlier rows from leaking in.
        s.set("이미지.효과", c.raw);
        s.set("___이미지.효과", c.projectDefault);
        s.set("이미지.다른", "unrelated");
        EXPECT_EQ(s.ARGU("이미지", "효과", "페이드"), c.expected)
            << "raw " << c.raw.toText() << ", default " << c.projectDefault.toText();
    }
}

TEST(VariableStoreReset, LaterResetKeepsOnlyPersistentValues) {
    VariableStore s;
    // This name begins with "$" like the two that survive reset(true) below, so its loss shows
    // that reset(false) spares nothing.
    s.set("$early", 1);
    s.reset(false);
    EXPECT_EQ(s.size(), 0u) << "the first reset starts from an empty table";

    s.set("$gameend", 1);
    s.set("___$gameend", 0);
    s.set("$text", "빠름");
    s.set("토크.대사", "안녕");
    s.set("___토크.대사", "기본");
    s.set("저장체크.결과", true);
    s.set("설정.이미지중심", 1);
    int runs = 0;
    s.registVariableTrigger("t", "$text", TriggerAction{[&] { ++runs; }, {}});
    // Seven names are stored and two remain. "___$gameend" goes although "$gameend" stays, so a
    // default has to be set again after a reset.
    s.reset(true);

    EXPECT_EQ(s.get("$gameend"), Value(1));
    EXPECT_EQ(s.get("$text"), Value("빠름"));
    EXPECT_EQ(s.size(), 2u);
    EXPECT_TRUE(s.triggers().empty());
    // This changes the raw value, so the action would count a run if its registration had outlived
    // the reset.
    s.set("$text", "느림");
    EXPECT_EQ(runs, 0);
}

TEST(MachineInit, KeepsPersistentVariablesAndDropsTheRest) {
    vm::Machine m;
    m.vars().set("$gameend", 1);
    m.init();
    EXPECT_EQ(m.vars().raw("$gameend"), nullptr) << "the first init empties the table";

    m.vars().set("$gameend", 1);
    m.vars().set("___$gameend", 0);
    m.vars().set("토크.대사", "대사");
    m.vars().set("저장체크.결과", 1);
    m.vars().registVariableTrigger("t", "$gameend", TriggerAction{[] {}, {}});
    m.init();
    EXPECT_EQ(m.vars().get("$gameend"), Value(1));
    EXPECT_EQ(m.vars().raw("___$gameend"), nullptr);
    EXPECT_EQ(m.vars().raw("토크.대사"), nullptr);
    EXPECT_EQ(m.vars().raw("저장체크.결과"), nullptr);
    EXPECT_TRUE(m.vars().triggers().empty());
    // A further init must keep the value too, not just the one that follows the write.
    m.init();
    EXPECT_EQ(m.vars().get("$gameend"), Value(1));
}
