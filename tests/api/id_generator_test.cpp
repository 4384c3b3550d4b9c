// Generated ids: free in every registry, reserved until their holder registers or the frame ends,
// handed out from a cursor per second that freed ids move back.
#include <set>

#include "ApiFixture.h"
#include "api/IdGenerator.h"

namespace {

using apitest::ApiTest;
using kova::Node;
using kova::Scene;
using kova::Timer;

// The fixture's clock starts in this second. Its ids run t, t + "0", t + "1" and so on, so the
// sixth one is t + "4".
const std::string t = "AUTO_1700000000";

class GeneratedIds : public ApiTest {
protected:
    // The holder of an id: a timer run under it.
    std::shared_ptr<Timer> hold(const std::string& id) {
        // The timer has no function to call: it is here only to occupy the id.
        auto timer = Timer::create(api(), id, 1.0, nullptr);
        timer->run();
        return timer;
    }
};

TEST_F(GeneratedIds, TwoIdsTakenBeforeEitherHolderRegistersDiffer) {
    const std::string a = api().GetUUID(), b = api().GetUUID();
    EXPECT_EQ(a, t);
    EXPECT_EQ(b, t + "0");
    // Registered in the reverse order of taking, so neither reservation depends on the other's
    // holder coming first.
    hold(b);
    hold(a);
    EXPECT_EQ(api().GetUUID(), t + "1");
}

TEST_F(GeneratedIds, ARegistrationEndsTheReservationAtOnce) {
    auto timer = hold(api().GetUUID());
    ASSERT_EQ(*timer->id, t);
    timer->stop();
    EXPECT_EQ(api().GetUUID(), t) << "freed in the same frame: no reservation is left over";
}

TEST_F(GeneratedIds, AnUnregisteredReservationEndsWithTheFrame) {
    EXPECT_EQ(api().GetUUID(), t);
    EXPECT_EQ(api().GetUUID(), t + "0");
    frames(1);
    EXPECT_EQ(api().GetUUID(), t);
    EXPECT_EQ(api().GetUUID(), t + "0");
}

TEST_F(GeneratedIds, FreedIdsComeBackFirstAndTheCursorGoesOnAfterThem) {
    std::vector<std::shared_ptr<Timer>> held;
    for (int i = 0; i < 6; ++i) held.push_back(hold(api().GetUUID()));
    EXPECT_EQ(*held.back()->id, t + "4");
    // The higher id is freed first, yet the lower one is handed out first. The search then passes
    // the held t + "0" and t + "1" to reach t + "2", and t + "3" and t + "4" to reach t + "5".
    held[3]->stop();  // t + "2"
    held[0]->stop();  // t
    EXPECT_EQ(api().GetUUID(), t);
    hold(t);
    EXPECT_EQ(api().GetUUID(), t + "2");
    hold(t + "2");
    EXPECT_EQ(api().GetUUID(), t + "5");
}

TEST_F(GeneratedIds, ANewSecondStartsAfresh) {
    for (int i = 0; i < 3; ++i) hold(api().GetUUID());
    clock_ += 1;
    EXPECT_EQ(api().GetUUID(), "AUTO_1700000001");
    api().StopTimer(t + "0");  // an id of the second before moves nothing
    EXPECT_EQ(api().GetUUID(), "AUTO_17000000010");
    clock_ -= 0.5;  // still the second 1700000000 in whole seconds
    // t and t + "1" are still held from the start of the test, which leaves the stopped t + "0" as
    // the first free id of that second.
    EXPECT_EQ(api().GetUUID(), t + "0");
}

TEST_F(GeneratedIds, IdsHeldInAnyRegistryAreAvoided) {
    Scene::create(api());
    api().AttachDisplay(Node::create(api(), t));
    hold(t + "0");
    // Code outside the API's own registries can claim ids through this hook. With t on display and
    // t + "0" held by a timer, t + "2" is the first one left.
    api().hooks.idTakenIn["test"] = [](std::string_view id) { return id == t + "1"; };
    EXPECT_EQ(api().GetUUID(), t + "2");
}

TEST_F(GeneratedIds, IdsLetGoOfByAClearOrARenameAreHandedOutAgain) {
    Scene::create(api());
    for (int i = 0; i < 3; ++i) api().AttachDisplay(Node::create(api(), api().GetUUID()));
    api().ClearDisplay();
    EXPECT_EQ(api().GetUUID(), t) << "the display registry was emptied";
    auto n = Node::create(api(), t);
    api().AttachDisplay(n);
    n->changeId("named");
    EXPECT_EQ(api().GetUUID(), t) << "the node left its generated id";
}

TEST(IdGenerator, ManyIdsInOneSecondAskTheRegistriesLinearly) {
    kova::IdGenerator ids;
    std::set<std::string, std::less<>> registry;
    std::size_t asked = 0;
    auto taken = [&](std::string_view id) {
        ++asked;
        return registry.find(id) != registry.end();
    };
    constexpr int kIds = 5000;
    for (int i = 0; i < kIds; ++i) {
        // Restarting from the first id on each call would ask 1 + 2 + ... + 5000 = 12,502,500
        // times; going on from the cursor keeps it at 5000.
        std::string id = ids.next(1'700'000'000.5, taken);
        ids.registered(id);
        ASSERT_TRUE(registry.insert(id).second) << id;
    }
    EXPECT_EQ(asked, std::size_t(kIds)) << "each call asks about one candidate, not about every id before it";
}

}  // namespace
