// The label pool: labels marked for it give their engine label back when they leave the scene.
#include "TextNodeFixture.h"

namespace {

using apitest::TextNodeTest;
using kova::Label;

class LabelPool : public TextNodeTest {
protected:
    std::shared_ptr<Label> pooled(const std::string& id, const std::string& text = "가", double size = 24) {
        auto l = Label::create(api(), id, text, "NoSuchFont", size);
        l->registManagedNode();
        api().AttachDisplay(l);
        return l;
    }
    std::size_t count(const std::string& text = "가", const std::string& size = "24") {
        return api().ManagedNodePool.count(text, "NoSuchFont", size);
    }
};

TEST_F(LabelPool, ListsHoldSixAndASeventhLabelIsNotPooled) {
    std::vector<std::weak_ptr<engine::Node>> engineLabels;
    for (int i = 0; i < 7; ++i) engineLabels.push_back(pooled("l" + std::to_string(i))->node);
    for (int i = 0; i < 7; ++i) api().DetachDisplay(api().FindNode("l" + std::to_string(i)));
    EXPECT_EQ(count(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(engineLabels[i].expired()) << i;
    EXPECT_TRUE(engineLabels[6].expired());  // its extra hold was given back with the label

    api().clearNodePool();
    EXPECT_EQ(count(), 0u);
    for (const auto& e : engineLabels) EXPECT_TRUE(e.expired());
}

TEST_F(LabelPool, ATakenLabelIsTheOldEngineLabelMadeNewAgain) {
    auto first = pooled("a");
    first->setString("바뀐 글");
    first->setColor(255, 0, 0);
    first->setStroke(0, 0, 0, 255, 3);
    first->setPosition(100.0, 100.0);
    first->setScale(3, 3);
    engine::Node* engineLabel = first->node.get();
    api().DetachDisplay(first);
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(first->node, nullptr);  // the old label let go of it

    // The key is the text, the font as passed and the size as text: these do not match.
    for (auto [text, size] : {std::pair{"나", 24.0}, std::pair{"가", 24.5}}) {
        auto other = Label::create(api(), "o", text, "NoSuchFont", size);
        EXPECT_NE(other->node.get(), engineLabel);
    }
    EXPECT_EQ(count(), 1u);

    auto second = Label::create(api(), "b", "가", "NoSuchFont", 24, 300);
    EXPECT_EQ(second->node.get(), engineLabel);
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(kova::Node::fromEngine(engineLabel), second.get());
    EXPECT_EQ(second->string(), "가");
    EXPECT_EQ(second->engineLabel()->textColor(), (engine::Color4B{}));
    EXPECT_EQ(second->engineLabel()->dimensions().width, 300);
    EXPECT_EQ(second->scale(), (std::pair<double, double>{1, 1}));
    EXPECT_EQ(second->engineLabel()->parent(), nullptr);
}

TEST_F(LabelPool, SizesAreKeyedAsNumberTexts) {
    pooled("a", "가", 24.5);
    pooled("b", "가", 30);
    api().ClearNonPreserveDisplay();
    EXPECT_EQ(count("가", "24.5"), 1u);
    EXPECT_EQ(count("가", "30"), 1u);
}

TEST_F(LabelPool, TheLabelThatTookAPooledEngineLabelRunsItsExitWhenTheOldOneGoes) {
    auto first = pooled("a");
    kova::Scene::create(api());  // leaving with the scene: the engine takes it out, not removeSelf
    EXPECT_EQ(first->node, nullptr);
    auto second = Label::create(api(), "b", "가", "NoSuchFont", 24);
    api().AttachDisplay(second);
    int exits = 0;
    second->registOnExit("count", [&](kova::Node&) { ++exits; });
    first.reset();  // the old label goes while its engine label is drawn for the new one
    api().DetachDisplay(second);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(second->isDestroyed);
}

TEST_F(LabelPool, LabelsLeavingWithTheSceneArePooledToo) {
    auto l = pooled("a");
    l->registOnExit("count", [](kova::Node& n) { EXPECT_NE(n.node, nullptr); });
    kova::Scene::create(api());
    EXPECT_EQ(count(), 1u);
    EXPECT_TRUE(l->isDestroyed);
    EXPECT_EQ(api().FindNode("a"), nullptr);
    auto again = Label::create(api(), "a", "가", "NoSuchFont", 24);
    api().AttachDisplay(again);
    EXPECT_EQ(again->engineLabel()->parent(), api().scene()->layer.get());
}

TEST_F(LabelPool, UnmarkedLabelsAreNeverPooled) {
    auto l = Label::create(api(), "a", "가", "NoSuchFont", 24);
    api().AttachDisplay(l);
    api().DetachDisplay(l);
    EXPECT_EQ(count(), 0u);
}

}  // namespace
