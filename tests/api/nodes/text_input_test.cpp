// Text fields: creation, typing through the input dispatcher, the touch behaviour, records.
#include "TextNodeFixture.h"

namespace {

using apitest::TextNodeTest;
using kova::TextInput;

// Types into text field nodes through the input dispatcher, which delivers text to a field only
// while that field has focus. Focus starts with the touch-up handler or setEnableIME(true), and
// ends with the touch-miss handler or when the field is detached. Two strings are kept apart:
// value is the text given at creation and the one that is saved, while string() follows typing and
// setString.
class TextInputNode : public TextNodeTest {
protected:
    // The id is always "t" and the field is attached at once, so tests can go straight to focus
    // and typing.
    std::shared_ptr<TextInput> field(const std::string& value = "", bool interfaceLayer = false) {
        auto t = TextInput::create(api(), "t", "이름을 입력하세요", value, "NanumMyeongjo", 24, interfaceLayer);
        api().AttachDisplay(t);
        return t;
    }
    // Goes to the dispatcher rather than to a field, so whether the text lands anywhere depends on
    // focus.
    void type(const std::string& text) { input_.dispatchText({false, text, 0, 0}); }
};

TEST_F(TextInputNode, ShowsThePlaceholderOrTheValueInTheFontOfTheTtfTest) {
    auto empty = field();
    EXPECT_EQ(empty->type, "TextInput");
    EXPECT_EQ(empty->engineInput()->shownText(), "이름을 입력하세요");
    EXPECT_EQ(empty->string(), "");
    EXPECT_EQ(empty->engineInput()->font()->path(), apitest::nanum("NanumMyeongjo.ttf"));
    // Unlike a slider, a text field can be found again from its engine node.
    EXPECT_EQ(kova::Node::fromEngine(empty->node.get()), empty.get());

    auto filled = field("홍길동");
    EXPECT_EQ(filled->string(), "홍길동");
    EXPECT_EQ(filled->engineInput()->shownText(), "홍길동");
    EXPECT_EQ(filled->value, "홍길동");
    EXPECT_EQ(filled->holder, "이름을 입력하세요");
}

TEST_F(TextInputNode, ATapOpensTextEntryAndATapElsewhereClosesIt) {
    auto t = field();
    // Without focus the text is dropped, not held back until the field opens.
    type("무시");
    EXPECT_EQ(t->string(), "");
    ASSERT_TRUE(t->onTouchUp);
    // The handlers are called directly, without the touch manager. The assertion before each call
    // matters, because calling an empty std::function throws.
    t->onTouchUp(engine::Vec2{1, 1}, *t);
    EXPECT_TRUE(t->engineInput()->hasFocus());
    EXPECT_TRUE(input_.hasTextFocus());
    type("가");
    type("나");
    EXPECT_EQ(t->string(), "가나");
    ASSERT_TRUE(t->onTouchMiss);
    t->onTouchMiss(std::nullopt, *t);
    EXPECT_FALSE(t->engineInput()->hasFocus());
    EXPECT_FALSE(input_.hasTextFocus());
    type("다");
    EXPECT_EQ(t->string(), "가나");
}

TEST_F(TextInputNode, MaxLengthAndPasswordModeReachTheField) {
    auto t = field();
    t->setMaxLength(3);
    t->setPasswordMode(true);
    t->setEnableIME(true);
    // Four characters arrive and the limit of 3 drops the last one. The limit counts characters,
    // not bytes, as each of these takes three bytes in UTF-8. Password mode changes what is shown,
    // while string() keeps the real text.
    type("비밀번호");
    EXPECT_EQ(t->string(), "비밀번");
    EXPECT_EQ(t->engineInput()->shownText(), "●●●");
    t->setString("다른");
    EXPECT_EQ(t->string(), "다른");
    // Neither typing nor setString touches value, which is still the empty text from creation.
    EXPECT_EQ(t->value, "");
}

TEST_F(TextInputNode, TheInterfaceFlagPutsTheFieldOnTopOfTheTouchOrder) {
    auto plain = field();
    EXPECT_EQ(plain->zOrder, 0);
    EXPECT_EQ(plain->touchPriority, 0);
    auto top = field("", true);
    EXPECT_EQ(top->zOrder, 9999999);
    EXPECT_EQ(top->node->localZOrder(), 9999999);
    EXPECT_EQ(top->touchPriority, 60000);

    // The raised order and priority have to survive the record, or a restored field would fall
    // behind other nodes.
    auto back = kova::TextInput::gen(api(), top->serialize());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->zOrder, 9999999);
    EXPECT_EQ(back->touchPriority, 60000);
}

TEST_F(TextInputNode, ASavedFieldComesBackWithItsCreationValue) {
    auto t = field("처음 값");
    t->setColor(0, 128, 255);
    t->setEnableIME(true);
    type(" 더");
    t->setEnableIME(false);
    EXPECT_EQ(t->string(), "처음 값 더");
    const nlohmann::json record = t->serialize();
    EXPECT_EQ(record["type"], "TextInput");
    // The typed " 더" is not part of the record, so a restored field starts from its creation text.
    EXPECT_EQ(record["value"], "처음 값");
    EXPECT_EQ(record["holder"], "이름을 입력하세요");
    EXPECT_EQ(record["font"], "NanumMyeongjo");
    EXPECT_EQ(record["size"], 24);

    auto back = std::dynamic_pointer_cast<TextInput>(TextInput::gen(api(), record));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->string(), "처음 값");
    EXPECT_EQ(back->getColor(), (std::array<double, 3>{0, 128, 255}));
    // Each key is removed from a fresh copy of a record that works, so the null comes from that
    // key alone: gen needs all five.
    for (const char* key : {"id", "holder", "value", "font", "size"}) {
        auto r = record;
        r.erase(key);
        EXPECT_EQ(TextInput::gen(api(), r), nullptr) << key;
    }
}

TEST_F(TextInputNode, FieldsRegisterWithTheTouchManager) {
    std::vector<std::string> registered;
    // Set before the first field is made. The id then arrives twice, once from create and once
    // from gen, even though gen's result is not kept.
    api().hooks.touchRegistNode = [&](kova::Node& n) { registered.push_back(n.id); };
    auto t = field("값");
    TextInput::gen(api(), t->serialize());
    EXPECT_EQ(registered, (std::vector<std::string>{"t", "t"}));
}

TEST_F(TextInputNode, LeavingTheSceneEndsTextEntry) {
    auto t = field();
    t->setEnableIME(true);
    ASSERT_TRUE(input_.hasTextFocus());
    // Detaching destroys the node, so focus must be given up too, or the dispatcher would go on
    // sending text to a destroyed field.
    api().DetachDisplay(t);
    EXPECT_TRUE(t->isDestroyed);
    EXPECT_FALSE(input_.hasTextFocus());
}

}  // namespace
