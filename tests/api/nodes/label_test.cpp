// Labels: the font they are drawn with, their text, effects, colour, size and records.
#include "TextNodeFixture.h"
#include "api/nodes/NodeRecord.h"

namespace {

using apitest::nanum;
using apitest::TextNodeTest;
using kova::Label;

// Labels are created through the API, attached to the scene and compared with the engine label
// they wrap. Some tests measure text or drawn pixels, because a stored name or number does not
// prove what is shown. Others pass a label through serialize() and gen() to see which state
// survives. Creation text, shown text, text colour and node colour are separate values, and the
// tests keep them apart.
class LabelNode : public TextNodeTest {
protected:
    std::shared_ptr<Label> attach(const std::string& id, const std::string& text, const std::string& font,
                                  double size = 24) {
        auto l = Label::create(api(), id, text, font, size);
        api().AttachDisplay(l);
        return l;
    }
    // The pointer is borrowed from the engine label, so it is used only while the label lives.
    static const engine::Font* fontOf(const Label& l) { return l.engineLabel()->font(); }
};

TEST_F(LabelNode, APackagedFontNamedInTheManifestIsUsed) {
    // The packaged file is another font than the installed one of the same name, so the drawing tells.
    const std::string packaged = package("NanumGothicCoding.ttf", "font/hbx_myeongjo.ttf");
    // The script name has no extension: the manifest key is "font/" + name + ".ttf".
    api().FILES.set("font/NanumMyeongjoBold.ttf", "font/hbx_myeongjo.ttf");
    auto l = attach("l", "가나다 abc", "NanumMyeongjoBold");
    EXPECT_EQ(fontOf(*l)->path(), packaged);
    // The field keeps the name as the script gave it, not the file it led to.
    EXPECT_EQ(l->font, "NanumMyeongjoBold");

    // Both references use the same text and size, so a difference in measured size can only come
    // from the font.
    auto reference = engine::Label::create(director().text(), "가나다 abc", nanum("NanumGothicCoding.ttf"), 24);
    auto installed = engine::Label::create(director().text(), "가나다 abc", nanum("NanumMyeongjoBold.ttf"), 24);
    EXPECT_EQ(l->engineLabel()->contentSize(), reference->contentSize());
    EXPECT_NE(l->engineLabel()->contentSize(), installed->contentSize());
}

TEST_F(LabelNode, AFontThatIsNeitherAFileNorPackagedIsNanumBarunGothic) {
    // An unknown name, a common system font name and a path to no file all end at the same
    // fallback.
    for (const char* font : {"NoSuchFont", "Arial", "font/none.ttf"}) {
        auto l = attach("l", "가", font);
        EXPECT_EQ(fontOf(*l)->path(), nanum("NanumBarunGothic.ttf")) << font;
    }
}

TEST_F(LabelNode, SetStringShowsTheNewTextButASaveKeepsTheCreationText) {
    auto l = attach("l", "처음", "NoSuchFont");
    // The creation width is noted before the text changes, to compare with the label rebuilt from
    // the save.
    const double before = l->contentSize().first;
    l->setString("나중에 바뀐 글");
    EXPECT_EQ(l->string(), "나중에 바뀐 글");
    EXPECT_EQ(l->engineLabel()->string(), "나중에 바뀐 글");
    EXPECT_GT(l->contentSize().first, before);
    // serialize() works from this field, which setString leaves alone, so the rebuilt label shows
    // the first text again.
    EXPECT_EQ(l->text, "처음");

    auto back = std::dynamic_pointer_cast<Label>(Label::gen(api(), l->serialize()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->string(), "처음");
    EXPECT_EQ(back->contentSize().first, before);
}

TEST_F(LabelNode, ARecordComesBackWithItsPlaceColourAndOnlyTheEffectsItHad) {
    auto l = attach("l", "글", "NoSuchFont", 30);
    l->setPosition(100.0, 200.0);
    l->setOpacity(128);
    l->setColor(255, 0, 0);
    l->setStroke(0, 0, 0, 255, 2);
    const nlohmann::json record = l->serialize();
    EXPECT_EQ(record["type"], "Label");
    EXPECT_EQ(record["text"], "글");
    EXPECT_EQ(record["font"], "NoSuchFont");
    EXPECT_EQ(record["size"], 30);
    EXPECT_EQ(record["stroke"], nlohmann::json::parse("[0,0,0,255,2]"));
    // An effect that was never set has no key at all, which is how gen() knows to leave it off.
    EXPECT_FALSE(record.contains("shadow"));
    EXPECT_FALSE(record.contains("glow"));

    auto back = std::dynamic_pointer_cast<Label>(Label::gen(api(), record));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->type, "Label");
    EXPECT_EQ(back->position(), (std::pair<double, double>{100, 200}));
    EXPECT_EQ(back->opacity, 128);
    // Alpha is 255 although the opacity is 128: opacity is held by the node and not mixed into the
    // text colour.
    EXPECT_EQ(back->engineLabel()->textColor(), (engine::Color4B{255, 0, 0, 255}));
    EXPECT_EQ(back->stroke, l->stroke);
    EXPECT_FALSE(back->shadow);
    EXPECT_FALSE(back->glow);
    EXPECT_EQ(back->serialize()["stroke"], record["stroke"]);
}

TEST_F(LabelNode, RecordsWithoutTheLabelKeysGiveNoNode) {
    auto record = attach("l", "글", "NoSuchFont")->serialize();
    for (const char* key : {"id", "text", "font", "size"}) {
        // A fresh copy for each key, so exactly one is missing at a time.
        auto r = record;
        r.erase(key);
        EXPECT_EQ(Label::gen(api(), r), nullptr) << key;
    }
    auto bad = record;
    // A malformed effect costs only that effect, whereas a missing creation key costs the whole
    // node.
    bad["shadow"] = {1, 2, 3};  // not seven numbers: left out
    auto back = std::dynamic_pointer_cast<Label>(Label::gen(api(), bad));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->shadow);
}

TEST_F(LabelNode, EffectsAreStoredAndTheShadowOffsetIsInEngineDirections) {
    auto l = attach("l", "■", "NoSuchFont", 120);
    l->setPosition(640.0, 360.0);
    l->setShadow(0, 255, 0, 255, 0, -100, 0);
    EXPECT_EQ(l->shadow, (std::array<double, 7>{0, 255, 0, 255, 0, -100, 0}));
    // The text is white and the shadow pure green, so the two can be found separately in one
    // picture. The wide gap between the limits leaves out blended edge pixels.
    auto white = [](engine::Color4B c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    auto green = [](engine::Color4B c) { return c.g > 200 && c.r < 60 && c.b < 60; };
    const Box text = drawnWhere(white), shadow = drawnWhere(green);
    ASSERT_GT(text.count, 0);
    ASSERT_GT(shadow.count, 0);
    // A negative dy puts the shadow below the text: y is up.
    EXPECT_NEAR(shadow.y0, text.y0 - 100, 8);
    EXPECT_LT(shadow.y1, text.y1 - 50);

    l->setGlow(255, 0, 0, 255);
    EXPECT_EQ(l->glow, (std::array<double, 4>{255, 0, 0, 255}));
    // White text and green shadow both fail this test, so any match comes from the glow.
    EXPECT_GT(drawnWhere([](engine::Color4B c) { return c.r > 100 && c.g < 60 && c.b < 60; }).count, 0);
}

TEST_F(LabelNode, WidthIsTwoLessExceptForASingleBlank) {
    // A single blank gets a third of the font size added (30 gives 10, 24 gives 8). Other texts
    // lose 2, and so do two blanks.
    struct Case {
        const char* text;
        double size;
        double extra;
    } cases[] = {{" ", 30, 10}, {" ", 24, 8}, {"가", 30, -2}, {"  ", 30, -2}, {"a b", 24, -2}};
    for (const Case& c : cases) {
        auto l = attach("l", c.text, "NoSuchFont", c.size);
        const engine::Size engineSize = l->engineLabel()->contentSize();
        EXPECT_DOUBLE_EQ(l->contentSize().first, engineSize.width + c.extra) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(l->contentSize().second, engineSize.height) << '"' << c.text << '"';
    }
}

TEST_F(LabelNode, LabelsAreColouredThroughTheirTextAndFieldsThroughTheNode) {
    auto l = attach("l", "글", "NoSuchFont");
    l->setColor(10, 20, 30);
    EXPECT_EQ(l->color, (std::array<double, 3>{10, 20, 30}));
    EXPECT_EQ(l->engineLabel()->textColor(), (engine::Color4B{10, 20, 30, 255}));
    // The node colour of a label stays white, as only its text was coloured. A text field does the
    // opposite: its text colour keeps the default.
    EXPECT_EQ(l->getColor(), (std::array<double, 3>{255, 255, 255}));

    auto t = kova::TextInput::create(api(), "t", "이름", "", "NoSuchFont", 24);
    t->setColor(10, 20, 30);
    EXPECT_EQ(t->getColor(), (std::array<double, 3>{10, 20, 30}));
    EXPECT_EQ(t->engineLabel()->textColor(), (engine::Color4B{}));
}

}  // namespace
