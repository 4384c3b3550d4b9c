// Position and size texts turned into the numbers for setPosition and setScale, in a 1280 by 720 window.
#include <functional>

#include "TweenFixture.h"
#include "api/Vocabulary.h"

namespace {

using apitest::TweenTest;
using kova::Node;
using Pair = std::pair<double, double>;

// Positions count y downwards from the top of the window or parent, while anchors count it
// upwards: anchor (0, 1) is a node's top left corner and (0, 0) its bottom left. A keyword places
// the node's edges, so the resulting position depends on its anchor and displayed size.
class Vocabulary : public TweenTest {
public:
    // A top-level node of 200 by 100 with its anchor at its centre, and a child of 100 by 50 under a
    // parent of 400 by 200 at scale 0.5.
    void SetUp() override {
        TweenTest::SetUp();
        makeNodes();
    }
    // Called again for every position case, since a case may change the anchor, scale or flip and
    // the next must not inherit that.
    void makeNodes() {
        image = top("image");
        image->setContentSize(200, 100);
        image->setAnchorPoint(0.5, 0.5);
        parent = top("parent");
        parent->setContentSize(400, 200);
        parent->setScale(0.5, 0.5);
        child = Node::create(api(), "child");
        api().AttachDisplay(child, "parent");
        child->setContentSize(100, 50);
        child->setAnchorPoint(0.5, 0.5);
    }
    std::shared_ptr<Node> image, parent, child;
};

// Numbers are split at commas and trimmed; a missing or unreadable piece gives 0. Keywords get no
// trimming, so a leading blank turns one into an unreadable number, and after a keyword the second
// piece is ignored. For bottom right the 200 by 100 image gives 1280 - 100 and 720 - 50; anchored
// at its top left it gives 1280 - 200 and 720 - 100. The child gives 200 - 25 and 100 - 12.5.
TEST_F(Vocabulary, PositionTexts) {
    struct Case {
        const char* name;
        vm::Value text;
        // Looks the node up when the case runs. A pointer stored in the table would name a node
        // that makeNodes has since replaced.
        std::function<Node&(Vocabulary&)> node;
        std::function<void(Node&)> setUp;
        Pair want;
    };
    auto image = [](Vocabulary& t) -> Node& { return *t.image; };
    auto none = [](Node&) {};
    const Case cases[] = {
        {"empty", "", image, none, {0, 0}},
        {"one number", "640", image, none, {640, 0}},
        {"blank after the comma", "640, 360", image, none, {640, 360}},
        {"blanks around both", " -12.5 ,\t360 ", image, none, {-12.5, 360}},
        {"letters first", "abc,20", image, none, {0, 20}},
        {"letters second", "30,abc", image, none, {30, 0}},
        {"third piece ignored", "1,2,3", image, none, {1, 2}},
        {"a number value", 640.0, image, none, {640, 0}},
        {"a fractional number value", 12.25, image, none, {12.25, 0}},
        {"no value", vm::Value(), image, none, {0, 0}},
        {"centre with a second piece", "화면중앙,100", image, none, {640, 360}},
        {"keyword with a blank", " 화면중앙", image, none, {0, 0}},
        {"bottom right", "오른쪽하단", image, none, {1180, 670}},
        {"bottom right, top-left anchor", "오른쪽하단", image, [](Node& n) { n.setAnchorPoint(0, 1); }, {1080, 620}},
        {"top left at scale 2", "왼쪽상단", image, [](Node& n) { n.setScale(2, 2); }, {200, 100}},
        {"top left flipped keeps its size", "왼쪽상단", image, [](Node& n) { n.setFlip(true, true); }, {100, 50}},
        {"top right", "오른쪽상단", image, none, {1180, 50}},
        {"bottom left", "왼쪽하단", image, none, {100, 670}},
        {"bottom left, bottom-left anchor", "왼쪽하단", image, [](Node& n) { n.setAnchorPoint(0, 0); }, {0, 720}},
        // The parent shows 200 by 100, the child 50 by 25.
        {"child at bottom right", "오른쪽하단", [](Vocabulary& t) -> Node& { return *t.child; }, none, {175, 87.5}},
        {"child at the centre", "화면중앙", [](Vocabulary& t) -> Node& { return *t.child; }, none, {100, 50}},
    };
    for (const Case& c : cases) {
        makeNodes();
        Node& n = c.node(*this);
        // Changes the node before the conversion, which reads its anchor and scale at that moment.
        c.setUp(n);
        EXPECT_EQ(kova::StrEnumToPos(n, c.text), c.want) << c.name;
    }
}

// Here a missing or unreadable piece gives 1, so that axis keeps its natural size. Fitting divides
// the window by the content on each axis separately: 320 by 720 gives 1280 / 320 = 4 and 720 / 720
// = 1, without keeping the proportions. An axis of length 0 has nothing to divide by and gives 1.
TEST_F(Vocabulary, SizeTexts) {
    struct Case {
        const char* name;
        vm::Value text;
        Pair content;
        Pair want;
    };
    const Case cases[] = {
        {"empty", "", {200, 100}, {1, 1}},
        {"one number", "2", {200, 100}, {2, 1}},
        {"two numbers", "0.5,0.5", {200, 100}, {0.5, 0.5}},
        {"blanks", " 0.5 , 3 ", {200, 100}, {0.5, 3}},
        {"letters first", "x,3", {200, 100}, {1, 3}},
        {"a number value", 2.0, {200, 100}, {2, 1}},
        {"no value", vm::Value(), {200, 100}, {1, 1}},
        {"natural", "원본크기", {200, 100}, {1, 1}},
        {"double", "두배", {200, 100}, {2, 2}},
        {"double with a blank", "두배 ", {200, 100}, {1, 1}},
        {"fit", "화면맞춤", {640, 360}, {2, 2}},
        {"fit keeps no aspect", "화면맞춤", {320, 720}, {4, 1}},
        // A picture that could not be loaded has no size: that axis keeps scale 1.
        {"fit without content", "화면맞춤", {0, 0}, {1, 1}},
        {"fit without a height", "화면맞춤", {640, 0}, {2, 1}},
    };
    for (const Case& c : cases) {
        auto n = top("n");
        // For 0 by 0 the size is never set, as with a node that has no picture; a single zero is
        // set like any other size.
        if (c.content.first || c.content.second) n->setContentSize(c.content.first, c.content.second);
        EXPECT_EQ(kova::StrEnumToScale(*n, c.text), c.want) << c.name;
    }
    // A child fits the parent as displayed: 200 by 100.
    EXPECT_EQ(kova::StrEnumToScale(*child, "화면맞춤"), (Pair{2, 2}));
}

TEST_F(Vocabulary, TablesHoldTheirKeywordsInOrder) {
    // Generic because the tables hold different kinds of values; only the keys and their order
    // matter here.
    auto keys = [](const auto& table) {
        std::vector<std::string> out;
        for (const auto& [key, value] : table) out.push_back(key);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(keys(kova::fs_position()), (V{"왼쪽상단", "오른쪽상단", "화면중앙", "왼쪽하단", "오른쪽하단"}));
    EXPECT_EQ(keys(kova::fs_size()), (V{"원본크기", "두배", "화면맞춤"}));
    const V effects{"페이드", "업페이드", "다운페이드", "줌인페이드", "줌아웃페이드"};
    EXPECT_EQ(keys(kova::fs_imageEffect()), effects);
    EXPECT_EQ(keys(kova::fs_imageDeleteEffect()), effects);
    // A lookup needs the exact keyword: empty text and a trailing blank both find nothing.
    EXPECT_EQ(kova::fs_imageEffect().find(""), nullptr);
    EXPECT_EQ(kova::fs_imageDeleteEffect().find("페이드 "), nullptr);
}

}  // namespace
