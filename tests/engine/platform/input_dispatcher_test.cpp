/*
 * Checks which listeners an InputDispatcher calls, in what order, and what happens when listeners
 * are added or removed. The tests collect deliveries in a log or string and compare the whole of
 * it, so a missing, extra or misplaced call fails. A touch listener joins a touch by returning
 * true at Began; later phases reach it through the touch id, so Began has to be dispatched first.
 */
#include "engine/platform/InputDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

Touch at(int id) { return Touch{id, 1, 2}; }

// A touch listener that writes "<name>:<phase><id>" and claims touches whose id is in claims.
TouchListener recording(std::vector<std::string>& log, std::string name, std::vector<int> claims, bool swallow) {
    TouchListener l;
    l.swallow = swallow;
    l.began = [&log, name, claims](const Touch& t) {
        // Logs before deciding, so a listener that declines a touch still leaves its "b" entry.
        log.push_back(name + ":b" + std::to_string(t.id));
        return std::find(claims.begin(), claims.end(), t.id) != claims.end();
    };
    l.moved = [&log, name](const Touch& t) { log.push_back(name + ":m" + std::to_string(t.id)); };
    l.ended = [&log, name](const Touch& t) { log.push_back(name + ":e" + std::to_string(t.id)); };
    l.cancelled = [&log, name](const Touch& t) { log.push_back(name + ":c" + std::to_string(t.id)); };
    return l;
}

}  // namespace

TEST(InputDispatcher, ClaimedTouchesFollowTheirClaimersAndSwallowingStopsThem) {
    std::vector<std::string> log;
    InputDispatcher d;
    d.addTouchListener(recording(log, "A", {0, 1}, false));
    // B claims and swallows touch 1: C is not asked about it, and the batch listener sees only 0
    // and 2.
    d.addTouchListener(recording(log, "B", {1}, true));
    d.addTouchListener(recording(log, "C", {0, 1, 2}, false));
    TouchesListener all;
    all.began = [&](const std::vector<Touch>& ts) {
        for (const Touch& t : ts) log.push_back("all:b" + std::to_string(t.id));
    };
    all.ended = [&](const std::vector<Touch>& ts) {
        for (const Touch& t : ts) log.push_back("all:e" + std::to_string(t.id));
    };
    d.addTouchesListener(all);

    d.dispatchTouches(TouchPhase::Began, {at(0), at(1), at(2)});
    d.dispatchTouches(TouchPhase::Moved, {at(0), at(1), at(2)});
    d.dispatchTouches(TouchPhase::Ended, {at(0), at(1)});
    d.dispatchTouches(TouchPhase::Cancelled, {at(2)});
    d.dispatchTouches(TouchPhase::Moved, {at(2)});  // over: nobody holds it
    // Within one dispatch the touches go one by one through A, B and C in the order added; the
    // batch listener comes last.
    const std::vector<std::string> expected = {
        "A:b0", "B:b0", "C:b0", "A:b1", "B:b1", "A:b2", "B:b2", "C:b2", "all:b0", "all:b2",
        "A:m0", "C:m0", "A:m1", "B:m1", "C:m2",
        "A:e0", "C:e0", "A:e1", "B:e1", "all:e0",
        "C:c2",
    };
    EXPECT_EQ(log, expected);
}

TEST(InputDispatcher, ListenersMayRemoveAndAddListenersDuringDelivery) {
    InputDispatcher d;
    std::string calls;
    ListenerId second = 0;
    // First key: a runs, b is already removed, n is too new, s runs, giving "as". Second key: a
    // and the first n run, giving "an"; the n added meanwhile waits.
    d.addKeyListener([&](const KeyEvent&) {
        calls += 'a';
        d.removeListener(second);
        d.addKeyListener([&](const KeyEvent&) { calls += 'n'; });
    });
    second = d.addKeyListener([&](const KeyEvent&) { calls += 'b'; });
    ListenerId self = 0;
    // The lambda reads self by reference, because the id is assigned only after the lambda has
    // been made.
    self = d.addKeyListener([&](const KeyEvent&) {
        calls += 's';
        d.removeListener(self);
    });
    d.dispatchKey({KeyCode::Space, true, false});
    calls += '|';
    d.dispatchKey({KeyCode::Space, false, false});
    EXPECT_EQ(calls, "as|an");
}

TEST(InputDispatcher, RemovedTouchListenerGetsNoEndOfItsTouch) {
    std::vector<std::string> log;
    InputDispatcher d;
    ListenerId a = d.addTouchListener(recording(log, "A", {0}, true));
    d.dispatchTouches(TouchPhase::Began, {at(0)});
    // A had claimed touch 0, but removal drops the claim: neither an end nor a cancel follows.
    d.removeListener(a);
    d.dispatchTouches(TouchPhase::Ended, {at(0)});
    EXPECT_EQ(log, (std::vector<std::string>{"A:b0"}));
}
