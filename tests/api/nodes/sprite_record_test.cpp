// Sprites saved as records and made again from them.
#include "PictureFixture.h"

#include "api/nodes/BlendModes.h"
#include "api/nodes/Sprite.h"
#include "engine/scene/Sprite.h"

namespace {

using apitest::near;
using kova::Sprite;

// Builds sprites from JSON records and checks the node's fields, the engine sprite and the drawn
// pixels against them. gen turns a record into a node and serialize turns a node into a record,
// and one test chains the two to compare the records at both ends. gen reports failure by
// returning null, so the tests check the pointer before they read from it.
class SpriteRecord : public apitest::PictureTest {};

TEST_F(SpriteRecord, GenMakesTheSpriteAtOnceWithEveryFieldOfTheRecord) {
    png(root_, "ui/face.png", {255, 255, 255, 255}, 20, 20);
    // "_y" is text here, and the position check below expects 200, so numbers written as strings
    // have to be read too. An unknown key must not stop the build.
    nlohmann::json record = {
        {"type", "Sprite"},
        {"id", "face"},
        {"path", "ui/face.png"},
        {"overoll", "ui/face_on.png"},
        {"connect", "talk"},
        {"color", {255, 0, 0}},
        {"_x", 100},
        {"_y", "200"},
        {"scaleX", 2},
        {"scaleY", 3},
        {"rotate", 0},
        {"opacity", 128},
        {"anchorX", 0},
        {"anchorY", 1},
        {"zOrder", 7},
        {"blendMode", "더하기"},
        {"drawOrder", 12},
        {"touchPriority", 60000},
        {"touchRegisted", true},
        {"onAnim", true},
        {"onTouchAnim", "눌림"},
        {"callstack", 3},
        {"includeScreenShot", false},
        {"visible", false},
        {"isPreserve", true},
        {"unknownKey", {1, 2}},
    };
    auto s = std::dynamic_pointer_cast<Sprite>(Sprite::gen(api(), record));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, "Sprite");
    EXPECT_EQ(s->id, "face");
    // The path is held as one of several types, and std::get throws if it is not a string at that
    // moment.
    EXPECT_EQ(std::get<std::string>(s->path), "ui/face.png");
    EXPECT_EQ(s->overoll, "ui/face_on.png");
    EXPECT_EQ(s->connect, "talk");
    EXPECT_EQ(s->color, (std::array<double, 3>{255, 0, 0}));
    EXPECT_EQ(s->position(), (std::pair<double, double>{100, 200}));
    EXPECT_EQ(s->scale(), (std::pair<double, double>{2, 3}));
    EXPECT_EQ(s->opacity, 128);
    EXPECT_EQ(s->anchor(), (std::pair<double, double>{0, 1}));
    EXPECT_EQ(s->zOrder, 7);
    EXPECT_EQ(s->blendMode, "더하기");
    // A bare engine sprite given the same mode serves as the reference. The comparison with
    // normal() below is needed as well, since two sprites left at the default would also be equal.
    auto adding = engine::Sprite::create();
    kova::applyBlendModeTo(*adding, "더하기");
    EXPECT_EQ(s->sprite()->blendFunc(), adding->blendFunc());
    EXPECT_NE(s->sprite()->blendFunc(), engine::BlendFunc::normal());
    EXPECT_EQ(s->drawOrder, 12);
    EXPECT_EQ(s->touchPriority, 60000);
    EXPECT_EQ(s->touchRegisted, true);
    EXPECT_TRUE(s->onAnim);
    EXPECT_EQ(s->callstack, 3);
    ASSERT_TRUE(s->onTouchAnim);
    EXPECT_EQ(std::get<std::string>(*s->onTouchAnim), "눌림");
    EXPECT_FALSE(s->includeScreenShot);
    // gen does not take these two from the record, which says visible false and isPreserve true;
    // code that restores them has to set them itself.
    EXPECT_TRUE(s->visible);
    EXPECT_FALSE(s->isPreserve);
    // gen loads at once, so the size can be read and the sprite drawn without settling first.
    // contentSize is the picture's 20 x 20, before scaling.
    EXPECT_FALSE(s->sprite()->isLoading());
    EXPECT_EQ(s->contentSize(), (std::pair<double, double>{20, 20}));

    // Top-left anchor at (100, 200), 40 by 60 points, red at half opacity added to black.
    api().AttachDisplay(s);
    auto img = snapshot();
    // Scaled by 2 and 3, the picture covers x 100 to 140 and y 200 to 260. Opacity 128 of 255
    // turns red 255 into 128, and adding it to black leaves 128.
    EXPECT_TRUE(near(at(img, 102, 202), {128, 0, 0, 255}));
    EXPECT_TRUE(near(at(img, 138, 258), {128, 0, 0, 255}));
    EXPECT_TRUE(near(at(img, 142, 202), apitest::kBlack));
}

TEST_F(SpriteRecord, SerializeThenGenGivesTheSameRecord) {
    png(root_, "a.png", apitest::kGreen);
    auto s = Sprite::create(api(), "a", "a.png", std::string("b.png"));
    ASSERT_NE(s, nullptr);
    s->setPosition(30.0, 40.0);
    s->setScale(1.5, 0.5);
    s->setColor(10, 20, 30);
    s->setBlendMode("곱하기");
    s->connect = "jump";
    // The record is built from the node's fields, so there is no need to wait for the background
    // load.
    nlohmann::json saved = s->serialize();
    EXPECT_EQ(saved["path"], "a.png");
    EXPECT_EQ(saved["overoll"], "b.png");

    auto back = Sprite::gen(api(), saved);
    ASSERT_NE(back, nullptr);
    nlohmann::json again = back->serialize();
    // Just these keys are compared; a new field that should survive saving has to be added to the
    // list to be covered.
    for (const char* key : {"id", "type", "path", "overoll", "connect", "_x", "_y", "scaleX", "scaleY", "color",
                            "blendMode", "opacity", "anchorX", "anchorY", "drawOrder", "zOrder"})
        EXPECT_EQ(again[key], saved[key]) << key;
}

TEST_F(SpriteRecord, AMissingPictureOrPathYieldsNoNode) {
    // Three failures end in the same null: no file under the path, no path in the record, and a
    // file that exists but cannot be decoded as a picture.
    EXPECT_EQ(Sprite::gen(api(), {{"type", "Sprite"}, {"id", "gone"}, {"path", "gone.png"}}), nullptr);
    EXPECT_EQ(Sprite::gen(api(), {{"type", "Sprite"}, {"id", "nopath"}}), nullptr);
    root_.write("bad.png", "not a picture");
    EXPECT_EQ(Sprite::gen(api(), {{"type", "Sprite"}, {"id", "bad"}, {"path", "bad.png"}}), nullptr);
}

}  // namespace
