// The engine's own ids ("KOVA..."), which saves leave out, and the nodes a save leaves out with them.
#include "ApiFixture.h"
#include "api/SystemIds.h"

namespace {

using apitest::ApiTest;
using kova::Node;

// Pins down which ids count as the engine's own, first for bare strings and then for attached
// nodes. A string qualifies by its first four letters, in capitals. A node qualifies by its own id
// or by that of its direct parent, so the node tests need a scene and parents attached before
// their children.
TEST(SystemIds, AreTheIdsThatBeginWithKova) {
    const std::pair<const char*, bool> cases[] = {
        {"KOVA_Dialog_touch", true}, {"KOVA_CtrlSkip", true}, {"KOVA", true},         {"KOVAx", true},
        {"kova_dialog", false},      {"Kova_x", false},       {"xKOVA_1", false},     {"", false},
        {" KOVA", false},            {"AUTO_1700000000", false}, {"KOV", false},
    };
    for (const auto& [id, system] : cases) EXPECT_EQ(kova::isSystemId(id), system) << id;
}

class SystemNodes : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        kova::Scene::create(api());
    }
    std::shared_ptr<Node> attach(const std::string& id, const std::string& parent = "") {
        auto n = Node::create(api(), id);
        api().AttachDisplay(n, parent);
        return n;
    }
};

TEST_F(SystemNodes, AreTheEngineNodesAndTheirChildren) {
    auto dialog = attach("KOVA_dialog_background");
    auto child = attach("name", "KOVA_dialog_background");
    auto grandchild = attach("deep", "name");
    auto plain = attach("plain");
    // The node's own id is enough here; the plain parent does not take that away.
    auto under = attach("KOVA_mark", "plain");
    // Generated ids begin with "AUTO_", so nodes named by the generator are not mistaken for the
    // engine's.
    auto generated = attach(api().GetUUID());
    EXPECT_TRUE(kova::isSystemNode(*dialog));
    EXPECT_TRUE(kova::isSystemNode(*child)) << "its parent is the engine's";
    EXPECT_FALSE(kova::isSystemNode(*grandchild)) << "only the parent's id counts";
    EXPECT_FALSE(kova::isSystemNode(*plain));
    EXPECT_TRUE(kova::isSystemNode(*under));
    EXPECT_FALSE(kova::isSystemNode(*generated)) << generated->id;
}

}  // namespace
