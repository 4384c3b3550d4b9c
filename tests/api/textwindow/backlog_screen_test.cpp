// The backlog on screen: the column of labels, their place, scrolling, hiding and the display clears.
#include "TextNodeFixture.h"
#include "api/textwindow/Backlog.h"

namespace {

using apitest::TextNodeTest;
using kova::Backlog;
using kova::Label;

// Shows the backlog in a scene and checks the labels it makes, using design pixels with y pointing
// down. show builds the column upwards from the newest entry and works out limitYPos,
// runScrollEvent moves the column between 0 and that limit, and hide removes the labels but keeps
// the log. Both display clears hide it too, whereas the backlog's own clear empties the log and
// leaves the labels standing. The last test sends touches and wheel steps through the api's input
// to reach the same scrolling.
class BacklogScreen : public TextNodeTest {
protected:
    void SetUp() override {
        TextNodeTest::SetUp();
        backlog_ = std::make_unique<Backlog>(api());
    }
    void TearDown() override {
        backlog_.reset();
        TextNodeTest::TearDown();
    }
    void line(const std::optional<std::string>& name, const std::string& text) {
        // An entry takes the name set before the latest, so the name is set twice to fill both
        // stages.
        backlog_->setName(name);
        backlog_->setName(name);
        backlog_->addPendingString(text);
        backlog_->commitString();
    }
    // Top and bottom in design pixels (y down) of a label anchored at its top.
    static double top(const Label& l) { return l.position().second; }
    // Since y grows downwards, the bottom is the top plus the height.
    static double bottom(const Label& l) { return l.position().second + l.contentSize().second; }
    std::vector<double> tops() const {
        std::vector<double> out;
        for (const auto& l : backlog_->labelContainer) out.push_back(top(*l));
        return out;
    }
    // Lines enough to reach far above the top of the screen from y 600.
    void manyLines() {
        for (int i = 0; i < 10; ++i) line(std::nullopt, "\n첫 줄\n둘째 줄\n셋째 줄 " + std::to_string(i));
    }
    std::unique_ptr<Backlog> backlog_;
};

TEST_F(BacklogScreen, TheNewestIsAtTheBottomAndEachOlderOneAMarginAbove) {
    line("", "\n한 줄");
    line("철수", "\n둘\n셋\n넷");
    line("", "\n가장 새 줄");
    // The column starts at x 300, ends above y 600 and wraps at a width of 500.
    backlog_->show(300, 600, 500);
    ASSERT_EQ(backlog_->labelContainer.size(), 4u);  // three entries and one name
    EXPECT_TRUE(backlog_->isShowing);
    // Labels are stored newest first, and a name follows directly after its entry. The empty names
    // of the first and third entries make no label.
    const Label& newest = *backlog_->labelContainer[0];
    const Label& named = *backlog_->labelContainer[1];
    const Label& name = *backlog_->labelContainer[2];
    const Label& oldest = *backlog_->labelContainer[3];
    EXPECT_EQ(newest.text, "\n가장 새 줄");
    // The name is drawn with a line break in front, like the entries, so that it can be level with
    // the first line of text.
    EXPECT_EQ(name.text, "\n철수");
    EXPECT_EQ(oldest.text, "\n한 줄");

    // The default margin of 10 applies below the newest entry too: 600 - 10 = 590.
    EXPECT_DOUBLE_EQ(bottom(newest), 590);
    EXPECT_DOUBLE_EQ(bottom(named), top(newest) - 10);
    EXPECT_DOUBLE_EQ(bottom(oldest), top(named) - 10);
    EXPECT_GT(named.contentSize().second, 1.5 * newest.contentSize().second);  // its heights are its own
    // The limit lies 200 above the top of the oldest entry, which lets that entry be scrolled
    // fully into view.
    EXPECT_DOUBLE_EQ(backlog_->limitYPos, top(oldest) - 200);

    // The name starts namePos to the left, level with the top of its entry.
    EXPECT_EQ(name.position(), (std::pair<double, double>{300 - 150, top(named)}));
    for (const auto& l : backlog_->labelContainer) {
        EXPECT_EQ(l->anchor(), (std::pair<double, double>{0, 1}));
        EXPECT_EQ(l->node->localZOrder(), 10000000);
        EXPECT_EQ(l->node->parent(), api().scene()->layer.get());
        EXPECT_EQ(api().FindNode(l->id), l);
        EXPECT_EQ(l->id.rfind("AUTO_", 0), 0u) << l->id;
        EXPECT_EQ(l->engineLabel()->textColor(), (engine::Color4B{255, 255, 255, 255}));
        // Engine y is up: the top of the label is at the window height less its design top.
        EXPECT_FLOAT_EQ(l->node->position().y, static_cast<float>(apitest::kH - top(*l)));
    }
}

TEST_F(BacklogScreen, EntriesWrapAtTheWidthInTheConfiguredFontAndColour) {
    backlog_->config().fontSize = 30;
    backlog_->config().fontColor = {10, 20, 30};
    line(std::nullopt, "가나다라마바사 아자차카타파하 가나다라마바사 아자차카타파하");
    backlog_->show(100, 600, 200);
    ASSERT_EQ(backlog_->labelContainer.size(), 1u);
    const Label& l = *backlog_->labelContainer[0];
    EXPECT_EQ(l.size, 30);
    EXPECT_LE(l.engineLabel()->contentSize().width, 200);
    // More than two font sizes high, 60 pixels, although the text has no line break of its own:
    // the width of 200 has wrapped it.
    EXPECT_GT(l.contentSize().second, 2 * 30);
    EXPECT_EQ(l.engineLabel()->textColor(), (engine::Color4B{10, 20, 30, 255}));
}

TEST_F(BacklogScreen, NoEntriesDrawNothingYetCountAsShowing) {
    backlog_->show(300, 600, 500);
    EXPECT_TRUE(backlog_->labelContainer.empty());
    EXPECT_TRUE(backlog_->isShowing);
    // With no entry to start from, the limit is 600 - 200 = 400, which is already above the start
    // position of 0.
    EXPECT_EQ(backlog_->limitYPos, 400);
    EXPECT_TRUE(backlog_->runScrollEvent(-10));  // below the limit at once: taken, nothing moves
    EXPECT_EQ(backlog_->yPos, 0);
}

TEST_F(BacklogScreen, ScrollingStopsAtTheNewestAndAtTheOldestEnd) {
    // The return value says whether the scroll was taken. A hidden backlog leaves it to others.
    EXPECT_FALSE(backlog_->runScrollEvent(-10));  // not showing
    manyLines();
    backlog_->show(300, 600, 500);
    const auto start = tops();
    // The steps below need room: if the limit were nearer than this, the scroll by -100 could be
    // stopped.
    ASSERT_LT(backlog_->limitYPos, -300);

    EXPECT_FALSE(backlog_->runScrollEvent(5));  // up from the start: not taken
    EXPECT_EQ(tops(), start);
    EXPECT_EQ(backlog_->yPos, 0);

    EXPECT_TRUE(backlog_->runScrollEvent(-100));  // down: the column moves down on screen
    for (std::size_t i = 0; i < start.size(); ++i) EXPECT_DOUBLE_EQ(tops()[i], start[i] + 100);
    EXPECT_EQ(backlog_->yPos, -100);

    const auto moved = tops();
    // -100 - 5000 lies beyond the limit, so the whole step is dropped; the column does not move on
    // to the limit. The event still counts as taken.
    EXPECT_TRUE(backlog_->runScrollEvent(-5000));  // past the oldest end: taken, nothing moves
    EXPECT_EQ(tops(), moved);
    EXPECT_EQ(backlog_->yPos, -100);

    EXPECT_TRUE(backlog_->runScrollEvent(60));
    // -100 + 60 = -40, so the column now stands 40 below its starting place.
    for (std::size_t i = 0; i < start.size(); ++i) EXPECT_DOUBLE_EQ(tops()[i], start[i] + 40);
}

TEST_F(BacklogScreen, HideRemovesEveryShownLabelAndNothingWhenHidden) {
    auto other = Label::create(api(), "other", "글", "NoSuchFont", 20);
    api().AttachDisplay(other);
    backlog_->hide();  // nothing shown
    EXPECT_EQ(api().FindNode("other"), other);
    EXPECT_FALSE(backlog_->isShowing);

    line("철수", "\n하나");
    backlog_->show(300, 600, 500);
    backlog_->show(300, 600, 500);  // twice: every entry drawn twice
    auto shown = backlog_->labelContainer;
    // The entry and its name make two labels, and showing twice makes four. hide has to find the
    // doubled ones as well.
    ASSERT_EQ(shown.size(), 4u);
    std::vector<engine::Node::Ptr> engineNodes;
    // The engine nodes are kept separately, because a detached node lets go of its own and the
    // parent could no longer be checked through it.
    for (const auto& l : shown) engineNodes.push_back(l->node);
    backlog_->hide();
    EXPECT_FALSE(backlog_->isShowing);
    EXPECT_TRUE(backlog_->labelContainer.empty());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(api().FindNode(shown[i]->id), nullptr);
        EXPECT_EQ(engineNodes[i]->parent(), nullptr);
    }
    EXPECT_EQ(api().FindNode("other"), other);
    // Hiding affects the screen alone; the entry can be shown again.
    EXPECT_EQ(backlog_->logdatas.size(), 1u);
}

TEST_F(BacklogScreen, ClearWhileShownLeavesTheLabels) {
    line("", "\n하나");
    backlog_->show(300, 600, 500);
    auto shown = backlog_->labelContainer;
    backlog_->clear();
    EXPECT_TRUE(backlog_->logdatas.empty());
    EXPECT_TRUE(backlog_->isShowing);
    // The same label objects are still there, registered and drawn, although the log they came
    // from is empty.
    ASSERT_EQ(backlog_->labelContainer, shown);
    EXPECT_EQ(api().FindNode(shown[0]->id), shown[0]);
    EXPECT_EQ(shown[0]->node->parent(), api().scene()->layer.get());
}

TEST_F(BacklogScreen, DisplayClearsHideIt) {
    // The full clear and the one that spares preserved nodes must both reach the backlog, so the
    // body runs once for each.
    for (bool all : {true, false}) {
        line("철수", "\n하나");
        backlog_->show(300, 600, 500);
        auto shown = backlog_->labelContainer;
        // Taken before the clear, which empties the container and detaches the label.
        engine::Node::Ptr engineNode = shown[0]->node;
        if (all)
            api().ClearDisplay();
        else
            api().ClearNonPreserveDisplay();
        EXPECT_FALSE(backlog_->isShowing) << all;
        EXPECT_TRUE(backlog_->labelContainer.empty()) << all;
        EXPECT_EQ(engineNode->parent(), nullptr) << all;
        EXPECT_FALSE(backlog_->runScrollEvent(-10)) << all;
    }
}

}  // namespace

namespace {

// The backlog on screen is what drags, their momentum and the wheel scroll.
TEST_F(BacklogScreen, DragsMomentumAndTheWheelScrollTheShownColumn) {
    manyLines();
    backlog_->show(100, 600, 800);
    std::vector<int> wheelCodes;
    // The probe stands for the scene's other listeners: it records the wheel when the backlog has
    // not taken it.
    api().scene()->registKeyboard("probe", [&](int, int code, const vm::Value&, auto) {
        if (code == 1005) wheelCodes.push_back(code);
    });
    const double start = tops().front();
    auto& in = api().input();
    in.dispatchTouches(engine::TouchPhase::Began, {{0, 640, 300}});
    in.dispatchTouches(engine::TouchPhase::Moved, {{0, 640, 280}});  // 20 down on screen (y up)
    EXPECT_DOUBLE_EQ(tops().front(), start + 20);
    in.dispatchTouches(engine::TouchPhase::Ended, {{0, 640, 280}});
    // The last drag step was 20; the first frame after release adds 18 more, which makes 38 from
    // the start.
    frames(1);  // momentum: 18
    EXPECT_NEAR(tops().front(), start + 38, 1e-9);
    frames(60);
    const double rest = tops().front();
    // Five further frames after the sixty must leave the column exactly where it came to rest.
    frames(5);
    EXPECT_DOUBLE_EQ(tops().front(), rest) << "momentum ends";

    in.dispatchMouse({engine::MouseAction::Scroll, -1, 640, 360, 0, -1});
    EXPECT_DOUBLE_EQ(tops().front(), rest + 30) << "a wheel step is 30 pixels";
    EXPECT_TRUE(wheelCodes.empty()) << "the shown backlog took the wheel";
    backlog_->hide();
    // The same wheel step, now with the backlog hidden, gets through to the probe exactly once.
    in.dispatchMouse({engine::MouseAction::Scroll, -1, 640, 360, 0, -1});
    EXPECT_EQ(wheelCodes.size(), 1u);
}

}  // namespace
