// The timer registry: replacement under an id, stop and clear, callbacks that change the registry
// while the global timer walks it, failing callbacks and intervals that are not numbers.
#include <cmath>
#include <stdexcept>

#include "ApiFixture.h"
#include "LogCapture.h"

namespace {

using apitest::ApiTest;
using kova::Timer;

// Drives the global timer directly, without the scheduler, and counts firings by name. The rule
// behind these tests is that an id belongs to one timer at a time, and that a timer leaving the
// registry may remove only itself, never another one holding its id.
class TimerRegistry : public ApiTest {
protected:
    // A timer that counts its firings into `fired[name]`.
    std::shared_ptr<Timer> counting(const std::string& id, double interval = 0, std::optional<bool> rep = {},
                                    std::optional<double> count = {}) {
        // The callback captures the fixture and a copy of the id, so the timer may outlive the
        // caller's string. With the default interval of 0 it fires on every tick.
        auto t = Timer::create(api(), id, interval, [this, id](Timer&, double) { ++fired[id]; }, rep, count);
        return t;
    }
    void tick(double dt = 1.0 / 60) { api().globalTimer().tick(dt); }
    std::map<std::string, int> fired;
};

TEST_F(TimerRegistry, RunUnderAPlayingTimersIdReplacesIt) {
    auto old = counting("x");
    old->run();
    tick();
    // Counts under its own key, because both timers share the id and could not be told apart by
    // it.
    auto fresh = Timer::create(api(), std::string("x"), 0.0, [&](Timer&, double) { ++fired["fresh"]; });
    fresh->run();
    EXPECT_FALSE(old->playing);
    EXPECT_EQ(api().FindTimer("x"), fresh);
    tick();
    tick();
    EXPECT_EQ(fired["x"], 1) << "the old timer no longer fires";
    EXPECT_EQ(fired["fresh"], 2);
    // The old timer still carries the id "x", so stop has to compare the timer itself and not just
    // look up the id.
    old->stop();
    EXPECT_EQ(api().FindTimer("x"), fresh) << "stopping the replaced timer leaves the new one";
}

TEST_F(TimerRegistry, StopAndClear) {
    auto a = counting("a"), b = counting("b");
    a->run();
    b->run();
    // An unknown id is ignored: both timers stay registered.
    api().StopTimer("nobody");
    EXPECT_EQ(api()._regist_.Timers.size(), 2u);
    api().StopTimer("a");
    EXPECT_FALSE(a->playing);
    EXPECT_EQ(api().FindTimer("a"), nullptr);
    tick();
    EXPECT_EQ(fired["a"], 0);
    EXPECT_EQ(fired["b"], 1);
    api().ClearTimer();
    EXPECT_TRUE(api()._regist_.Timers.empty());
    EXPECT_FALSE(b->playing);
    tick();
    EXPECT_EQ(fired["b"], 1);
    counting("c")->run();
    tick();
    EXPECT_EQ(fired["c"], 1) << "the global timer keeps ticking after a clear";
}

TEST_F(TimerRegistry, StoppingATimerThatIsNotRegisteredOnlyClearsItsFlag) {
    auto registered = counting("x");
    registered->run();
    auto other = counting("x");
    // Sets the flag by hand without run, so the timer claims to play while the registry holds a
    // different one under its id.
    other->playing = true;
    other->stop();
    EXPECT_FALSE(other->playing);
    EXPECT_EQ(api().FindTimer("x"), registered);
    api().UnregistTimer(*other);
    EXPECT_EQ(api().FindTimer("x"), registered);
}

// The count of 1 ends the timer on the very firing in which the callback stops it, so the tick has
// to cope with a timer that is already gone when the callback returns.
TEST_F(TimerRegistry, ACallbackMayStopItsOwnTimer) {
    auto t = Timer::create(api(), std::string("self"), 0.0, [&](Timer& self, double) {
        ++fired["self"];
        self.stop();
    }, true, 1.0);
    t->run();
    tick();
    tick();
    EXPECT_EQ(fired["self"], 1);
    EXPECT_EQ(api().FindTimer("self"), nullptr);
    EXPECT_FALSE(t->playing);
}

// The callback hands its id to a successor while the old timer is still inside its final firing.
// Ending the old one afterwards by id alone would throw out the successor.
TEST_F(TimerRegistry, ANewTimerRunUnderItsOwnIdOutlivesTheOldOnesLastFiring) {
    // The old timer ends by its count, then by its repeat flag: the new one stays registered either way.
    for (auto [rep, count] : {std::pair<std::optional<bool>, std::optional<double>>{true, 1.0}, {false, {}}}) {
        std::shared_ptr<Timer> successor;
        auto old = Timer::create(api(), std::string("id"), 0.0, [&](Timer&, double) {
            ++fired["old"];
            // Held outside the callback so that the test can compare it with what the registry
            // finds.
            successor = counting("id");
            successor->run();
        }, rep, count);
        old->run();
        tick();
        ASSERT_NE(successor, nullptr);
        EXPECT_EQ(api().FindTimer("id"), successor);
        EXPECT_TRUE(successor->playing);
        EXPECT_EQ(fired["id"], 0) << "registered during the tick: first ticked on the next frame";
        tick();
        tick();
        EXPECT_EQ(fired["old"], 1) << "the old timer is not fired again";
        EXPECT_EQ(fired["id"], 2);
        api().ClearTimer();
        fired.clear();
    }
}

// The timer a is run first, so its callback comes before b and c in the walk. It stops b and
// replaces c, and the tick must then pass over both although they were registered when it began.
TEST_F(TimerRegistry, ATimerStoppedOrReplacedBeforeItsTurnIsNotTicked) {
    auto b = counting("b"), c = counting("c", 0.5);
    std::shared_ptr<Timer> cReplacement;
    auto a = Timer::create(api(), std::string("a"), 0.0, [&](Timer&, double) {
        api().StopTimer("b");
        cReplacement = counting("c");
        cReplacement->run();
    }, false);
    a->run();
    b->run();
    c->run();
    tick(0.25);
    EXPECT_EQ(fired["b"], 0);
    // Being ticked would have left 0.5 - 0.25 = 0.25 here.
    EXPECT_DOUBLE_EQ(c->lastTime, 0.5) << "the replaced timer was not counted down";
    EXPECT_DOUBLE_EQ(b->realdt, 0.0);
    EXPECT_EQ(fired["c"], 0) << "its replacement waits for the next frame";
    // The replacement has interval 0, so its first tick is also its first firing.
    tick(0.25);
    EXPECT_EQ(fired["c"], 1);
}

// Adds 50 entries in the middle of the walk, enough to upset a loop that relies on the container
// keeping its size or storage.
TEST_F(TimerRegistry, TimersRegisteredDuringTheTickStartOnTheNextFrame) {
    std::vector<std::shared_ptr<Timer>> made;
    auto spawner = Timer::create(api(), std::string("spawner"), 0.0, [&](Timer&, double) {
        for (int i = 0; i < 50; ++i) {
            auto t = counting("");
            // Without this all 50 would share the empty id and each run would replace the one
            // before.
            t->id.reset();  // a generated id
            // Binds the fixture's map by reference and leaves out t, so the timer does not hold a
            // shared pointer to itself through its own callback.
            t->func = [&fired = fired](Timer&, double) { ++fired["spawned"]; };
            t->run();
            made.push_back(t);
        }
    }, false);
    spawner->run();
    tick();
    EXPECT_EQ(made.size(), 50u);
    EXPECT_EQ(fired["spawned"], 0);
    // Exactly the spawned ones: the spawner has repeat false and left after its single firing.
    EXPECT_EQ(api()._regist_.Timers.size(), 50u);
    tick();
    EXPECT_EQ(fired["spawned"], 50);
    for (const auto& t : made) EXPECT_EQ(api().FindTimer(*t->id), t);
}

// With interval 0.5 and ticks of 0.25 the firings fall on ticks 3 and 5. A firing that throws
// still counts towards the limit of 2, and the exception must not leave the tick, or the other
// timer would miss its turn.
TEST_F(TimerRegistry, AFailingCallbackIsPrintedAndFiresAgainNextPeriod) {
    testing_support::LogCapture log;
    int calls = 0;
    auto t = Timer::create(api(), std::string("bad"), 0.5, [&](Timer&, double) {
        ++calls;
        throw std::runtime_error("timer callback failed #" + std::to_string(calls));
    }, {}, 2.0);
    counting("good")->run();
    t->run();
    for (int i = 0; i < 8; ++i) tick(0.25);
    EXPECT_EQ(calls, 2) << "fired at 0.75 s and 1.25 s, then its count ended it";
    EXPECT_TRUE(log.contains("timer callback failed #1"));
    EXPECT_TRUE(log.contains("timer callback failed #2"));
    EXPECT_EQ(api().FindTimer("bad"), nullptr);
    EXPECT_EQ(fired["good"], 8) << "the other timers go on";
}

// The interval is checked before the id is taken, so a refused run leaves the earlier timer in
// place. Text is accepted only if it reads as a number, a flag does not pass for 1, and NaN is
// refused although its type is numeric.
TEST_F(TimerRegistry, AnIntervalThatIsNotANumberIsPrintedAndTheTimerDoesNotRun) {
    const std::pair<const char*, vm::Value> intervals[] = {
        {"word", vm::Value("soon")}, {"empty text", vm::Value("")}, {"no value", vm::Value()},
        {"flag", vm::Value(true)}, {"NaN", vm::Value(std::nan(""))},
    };
    for (const auto& [name, interval] : intervals) {
        // A fresh capture for each case, because the expected message is the same in all of them
        // and an earlier one would satisfy the check.
        testing_support::LogCapture log;
        auto previous = counting("x");
        previous->run();
        counting("other")->run();
        auto t = Timer::create(api(), std::string("x"), interval, [&](Timer&, double) { ++fired["bad"]; });
        t->run();
        EXPECT_TRUE(log.contains("timer x: the interval is not a number")) << name;
        EXPECT_FALSE(t->playing) << name;
        EXPECT_EQ(api().FindTimer("x"), previous) << name << ": the timer under its id goes on";
        tick();
        EXPECT_EQ(fired["bad"], 0) << name;
        EXPECT_EQ(fired["other"], 1) << name;
        api().ClearTimer();
        fired.clear();
    }
}

TEST_F(TimerRegistry, ATimerWithoutAnIntervalIsNotRegistered) {
    // A timer whose fields were filled from elsewhere (a save) with no usable interval.
    testing_support::LogCapture log;
    auto t = counting("restored");
    t->time.reset();
    t->playing = true;
    // Registers directly instead of through run, so RegistTimer has to check the interval itself.
    api().RegistTimer(t);
    EXPECT_TRUE(log.contains("timer restored: the interval is not a number"));
    EXPECT_EQ(api().FindTimer("restored"), nullptr);
    // An ordinary timer shows that the refused one did not disturb the tick.
    counting("other")->run();
    tick();
    EXPECT_EQ(fired["other"], 1);
}

}  // namespace
