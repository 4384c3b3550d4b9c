// A save and a load of a display that holds a node of every class: every registered node's record
// as one JSON text, a cleared API and a new scene, then every record re-created by its type in
// drawOrder and attached under its parent by id. What survives comes back as it was on screen and in
// the records; what a save does not keep comes back as the classes make it.
#include <algorithm>
#include <map>

#include "PictureFixture.h"
#include "api/nodes/ClippingNode.h"
#include "api/nodes/ColorLayer.h"
#include "api/nodes/Label.h"
#include "api/nodes/RenderTexture.h"
#include "api/nodes/Slider.h"
#include "api/nodes/Sprite.h"
#include "api/nodes/TextInput.h"
#include "api/nodes/VideoPlayer.h"
#include "engine/gfx/Texture.h"
#include "engine/media/TestClip.h"
#include "engine/media/VideoPlayer.h"
#include "engine/platform/InputDispatcher.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Slider.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"

namespace {

using apitest::kGreen;
using apitest::kRed;
using kova::Node;
using nlohmann::json;

// In the form getColor() returns, three doubles up to 255. Nodes whose class does not restore a
// colour are expected to have this one.
constexpr std::array<double, 3> kWhite{255, 255, 255};

// The engine's state of a node, as the screen shows it.
struct Shown {
    std::string parent;  // the parent node's id; empty at the top level
    // Whether the engine node hangs directly on the scene's layer. It is read from the engine
    // tree, apart from the parent id above, so a node attached in the wrong place shows up even if
    // its records agree.
    bool onLayer = false;
    engine::Vec2 position, anchor;
    float scaleX = 0, scaleY = 0, rotation = 0;
    uint8_t opacity = 0;
    int z = 0;
    // Ids in the order children() gives, so a changed order among siblings fails the comparison
    // too.
    std::vector<std::string> children;
};

// Each test builds a display, turns it into text with save(), rebuilds it with load() and
// compares. The nodes from before the load are not the ones after it, so tests look them up again
// by id with find().
class SaveRoundTrip : public apitest::PictureTest {
protected:
    static void SetUpTestSuite() {
        PictureTest::SetUpTestSuite();
        // The clip is written once for the whole suite, and each test copies it into its own
        // folder.
        clips_ = new testing_support::TempFolder();
        ASSERT_TRUE(testing_support::writeTestClip(clips_->path("clip.avi"), 64, 48, 10, 1.0, false));
    }
    static void TearDownTestSuite() {
        delete clips_;
        clips_ = nullptr;
        PictureTest::TearDownTestSuite();
    }
    void SetUp() override {
        // The base goes first, because the lines below use its root_ folder and api().
        PictureTest::SetUp();
        std::filesystem::create_directories(root_.root() / "etc");
        std::filesystem::copy_file(clips_->path("clip.avi"), root_.root() / "etc" / "packaged.avi");
        // Nodes ask for "etc/intro.avi" while the disk has only "packaged.avi", so the video opens
        // through this mapping.
        api().FILES.set("etc/intro.avi", "etc/packaged.avi");
    }

    template <class T>
    std::shared_ptr<T> attach(std::shared_ptr<T> n, const std::string& parent = "") {
        EXPECT_NE(n, nullptr);
        api().AttachDisplay(n, parent);
        return n;
    }
    template <class T>
    std::shared_ptr<T> find(const std::string& id) {
        // A missing id and a node of another class both give null here, and the failure message
        // names the id.
        auto n = std::dynamic_pointer_cast<T>(api().FindNode(id));
        EXPECT_NE(n, nullptr) << id;
        return n;
    }

    // What a save writes: the record of every registered node, as one JSON text, in an order that
    // must not matter.
    std::string save() {
        json list = json::array();
        // Registration is what gets a node saved: one that is only on screen, in no registry,
        // would be left out.
        for (const auto& n : api()._regist_.Display.values()) list.push_back(n->serialize());
        // Reversing the registry's order keeps load() from leaning on it: only drawOrder may put
        // parents before their children again.
        std::reverse(list.begin(), list.end());
        // With its default settings dump() throws on a string that is not valid UTF-8, so nodes
        // have to encode such texts in serialize().
        return list.dump();
    }

    // What a load does with it.
    void load(const std::string& text) {
        // The old display has to go first, or the restored nodes would meet the old ones under the
        // same ids.
        api().Clear();
        ASSERT_EQ(api().scene(), nullptr);
        kova::Scene::create(api());
        json list = json::parse(text);
        // A child is attached to its parent by id, so the parent has to be on the display already.
        // That holds as long as its drawOrder is lower than the child's.
        std::stable_sort(list.begin(), list.end(), [](const json& a, const json& b) {
            return a["drawOrder"].get<int>() < b["drawOrder"].get<int>();
        });
        for (const json& r : list) {
            auto n = kova::genNode(api(), r);
            // A failed ASSERT leaves only this helper, and the calling test goes on with the nodes
            // attached so far.
            ASSERT_NE(n, nullptr) << r.dump();
            const json& parent = r["parent"];
            // An empty parent id means the top level. The record of "clip" names "root" as its
            // parent, while that of "root" names the scene.
            api().AttachDisplay(n, parent["type"] == "Scene" ? "" : parent["id"].get<std::string>());
        }
    }

    Shown shown(const Node& n) {
        Shown s;
        // The link to the parent is weak. When it gives no node, the id stays empty, which stands
        // for the top level.
        if (auto p = n.parent.node.lock()) s.parent = p->id;
        s.onLayer = n.node->parent() == api().scene()->layer.get();
        s.position = n.node->position();
        s.anchor = n.node->anchorPoint();
        s.scaleX = n.node->scaleX();
        s.scaleY = n.node->scaleY();
        s.rotation = n.node->rotation();
        s.opacity = n.node->opacity();
        s.z = n.node->localZOrder();
        for (const auto& c : n.children()) s.children.push_back(c->id);
        return s;
    }

    // A node of every class in one tree, with every field that a save keeps set away from its
    // default, and everything that a save does not keep changed after creation.
    void buildEveryClass() {
        png(root_, "pic/red.png", kRed, 16, 8);
        png(root_, "pic/hover.png", kGreen, 16, 8);
        png(root_, "pic/green.png", kGreen, 24, 12);
        png(root_, "ui/track.png", kRed, 100, 10);
        png(root_, "ui/fill.png", kGreen, 100, 10);
        png(root_, "ui/thumb.png", apitest::kBlue, 10, 20);

        auto root = attach(Node::create(api(), "root"));
        root->setContentSize(400, 300);
        root->setAnchorPoint(0, 1);
        root->setPosition(100, 200);
        root->setScale(2, 0.5);
        root->setRotate(15);
        root->setOpacity(200);
        root->setZ(3);
        root->setBlendMode("더하기");
        root->setIncludeScreenShot(false);
        root->touchPriority = 5;
        root->callstack = 2;
        root->setColor(10, 20, 30);
        root->setVisible(false);
        root->setPreserve(true);
        // A flip shows as a negative scale: the engine's x scale becomes -2 here and is expected
        // back as 2, since flips are not saved.
        root->setFlip(true, false);
        root->perfectPriority = true;

        auto clip = attach(kova::ClippingNode::create(api(), "clip"), "root");
        clip->setContentSize(200, 100);
        clip->setAnchorPoint(0.5, 0.5);
        // One coordinate is a text and the other a number, to check that the record keeps the type
        // as well as the value.
        clip->setPosition(vm::Value("30"), vm::Value(40.0));
        // Centre (100, 50) and size 20 by 10, so the engine's rectangle starts at 100 - 20 / 2 =
        // 90 and 50 - 10 / 2 = 45.
        clip->setClippingSize(100, 50, 20, 10);
        clip->setColor(40, 50, 60);

        auto sprite = attach(kova::Sprite::create(api(), "sprite", std::string("pic/red.png"), "pic/hover.png", true),
                             "clip");
        sprite->setAnchorPoint(0, 0);
        sprite->setPosition(-5, 7.5);
        sprite->setScale(1.5, 1.5);
        sprite->setRotate(-30);
        sprite->setOpacity(128);
        sprite->setBlendMode("곱하기");
        sprite->setColor(200, 100, 50);
        sprite->connect = "점프";
        sprite->touchRegisted = true;
        sprite->onTouchAnim = std::string("흔들기");
        // This changes the picture shown but not the path. The new one is 24 wide and the first
        // 16, so the width tells after the load which of them came back.
        sprite->setSprite("pic/green.png");
        sprite->setVisible(false);

        auto slider = attach(kova::Slider::create(api(), "slider", "ui/track.png", "ui/fill.png", "ui/thumb.png"),
                             "root");
        slider->setAnchorPoint(0.5, 0.5);
        slider->setPosition(60, 80);
        slider->setZ(-1);
        // Moved away from 0, because a restored slider starts at 0 again.
        slider->setValue(70);
        slider->setColor(1, 2, 3);

        auto layer = attach(kova::ColorLayer::create(api(), "layer", 20, 40, 60, 128, 300, 40));
        // The logical y of 720 is the bottom edge of the screen, which is 0 in the engine's upward
        // coordinates.
        layer->setPosition(0, 720);
        layer->connect = "터치";
        layer->touchRegisted = true;
        layer->touchPriority = 60000;

        // The width of 300 and the text given here differ in fate: the text is saved, the box is
        // not. The later setString does not change the saved text.
        auto label = attach(kova::Label::create(api(), "label", "처음 글", "NanumGothic", 24, 300, 0));
        label->setAnchorPoint(0, 0.5);
        label->setPosition(640, 100);
        label->setColor(250, 240, 200);
        label->setStroke(0, 0, 0, 255, 2);
        label->setGlow(255, 255, 0, 200);
        label->setString("바뀐 글");
        label->setZ(99999999);

        auto input = attach(kova::TextInput::create(api(), "input", "이름을 입력하세요", "홍길동", "NanumMyeongjo", 20, true));
        input->setAnchorPoint(0.5, 0.5);
        input->setPosition(640, 400);
        input->setColor(30, 30, 30);
        input->setEnableIME(true);
        // Appends to the creation value as typing would, so the field now reads differently from
        // the value that is saved.
        api().input().dispatchText({false, "님", 0, 0});
        input->setEnableIME(false);

        auto video = attach(kova::VideoPlayer::create(api(), "video", "etc/intro.avi"));
        video->setAnchorPoint(0.5, 0.5);
        video->setPosition(640, 360);
        video->setScale(2, 2);
        video->setColor(100, 150, 200);
        // Stopped before the save, so that playing after the load can only come from creating the
        // node anew.
        video->stop();

        // "label" exists and "gone" does not. The list has to come back with both, as it is kept
        // as ids, not as nodes.
        auto rt = attach(kova::RenderTexture::create(api(), "rt", 256, 128, {"label", "gone"}));
        rt->setPosition(300, 500);
        rt->setColor(9, 9, 9);
    }

    // Static because the suite's set-up and tear-down run without a test object.
    static inline testing_support::TempFolder* clips_ = nullptr;
};

TEST_F(SaveRoundTrip, ATreeOfEveryClassComesBackFromItsSavedText) {
    buildEveryClass();
    // Visibility does not survive; the screen is compared as the records are, visible or not.
    const std::vector<std::string> ids{"root", "clip", "sprite", "slider", "layer", "label", "input", "video", "rt"};
    std::map<std::string, Shown> before;
    std::map<std::string, json> records;
    for (const auto& id : ids) {
        auto n = api().FindNode(id);
        ASSERT_NE(n, nullptr) << id;
        // Taken before the load, since Clear() drops these nodes.
        before[id] = shown(*n);
        records[id] = n->serialize();
    }
    // Guards the list above: a node added to buildEveryClass() but not to ids would otherwise go
    // uncompared.
    ASSERT_EQ(api()._regist_.Display.size(), ids.size());
    // These checks make sure that the state a save loses really differs beforehand. Otherwise the
    // later checks for creation values would pass without proving anything.
    ASSERT_EQ(find<kova::Sprite>("sprite")->sprite()->texture()->width(), 24) << "setSprite showed another picture";
    ASSERT_FLOAT_EQ(find<kova::Label>("label")->engineLabel()->dimensions().width, 300);
    ASSERT_EQ(find<kova::Label>("label")->string(), "바뀐 글");
    ASSERT_EQ(find<kova::TextInput>("input")->string(), "홍길동님");
    ASSERT_LT(find<Node>("root")->scale().first, 0);

    load(save());

    ASSERT_EQ(api()._regist_.Display.size(), ids.size());
    for (const auto& id : ids) {
        auto n = api().FindNode(id);
        ASSERT_NE(n, nullptr) << id;
        const Shown now = shown(*n), then = before[id];
        EXPECT_EQ(now.parent, then.parent) << id;
        EXPECT_EQ(now.onLayer, then.onLayer) << id;
        EXPECT_FLOAT_EQ(now.position.x, then.position.x) << id;
        EXPECT_FLOAT_EQ(now.position.y, then.position.y) << id;
        // A colour layer starts with the engine anchor (0, 0) under the fields (0, 1); a record
        // applies its fields, so the engine anchor comes back as (0, 1). Where it is drawn does not
        // change: its bottom-left corner sits at its position whatever the anchor.
        EXPECT_FLOAT_EQ(now.anchor.x, then.anchor.x) << id;
        EXPECT_FLOAT_EQ(now.anchor.y, id == "layer" ? 1 : then.anchor.y) << id;
        EXPECT_FLOAT_EQ(now.scaleX, id == "root" ? -then.scaleX : then.scaleX) << id << ": flips do not survive";
        EXPECT_FLOAT_EQ(now.scaleY, then.scaleY) << id;
        EXPECT_FLOAT_EQ(now.rotation, then.rotation) << id;
        EXPECT_EQ(now.opacity, then.opacity) << id;
        EXPECT_EQ(now.z, then.z) << id;
        EXPECT_EQ(now.children, then.children) << id;

        // The record says what the saved one said, but for what a save does not keep.
        EXPECT_TRUE(n->visible) << id;
        EXPECT_TRUE(n->isVisible()) << id;
        EXPECT_FALSE(n->isPreserve) << id;
        EXPECT_FALSE(n->perfectPriority.has_value()) << id;
        EXPECT_FALSE(n->isDestroyed) << id;
        // Both are copies, so erasing keys below leaves the stored records as they were.
        json again = n->serialize(), saved = records[id];
        // The same keys leave both sides, so what remains has to match exactly, including any
        // field added to a record later.
        for (json* r : {&again, &saved}) {
            // touchIdx is the touch manager's registration count, which a new registration takes anew.
            for (const char* reset : {"visible", "isPreserve", "perfectPriority", "touchIdx"}) r->erase(reset);
            // These classes come back white, which is checked separately below. For the others the
            // colour stays in the comparison.
            if (n->type == "Node" || n->type == "ClippingNode" || n->type == "Slider" || n->type == "RenderTexture")
                r->erase("color");
            if (n->type == "Slider") r->erase("value");
        }
        EXPECT_EQ(again, saved) << id;
    }

    // Colour: the classes that restore it, and white for the others.
    auto root = find<Node>("root");
    EXPECT_TRUE(root->parent.isScene());
    for (const char* id : {"root", "clip", "slider", "rt"}) {
        auto n = find<Node>(id);
        EXPECT_EQ(n->color, kWhite) << id;
        EXPECT_EQ(n->getColor(), kWhite) << id;
    }
    EXPECT_EQ(find<Node>("sprite")->getColor(), (std::array<double, 3>{200, 100, 50}));
    EXPECT_EQ(find<Node>("video")->getColor(), (std::array<double, 3>{100, 150, 200}));
    EXPECT_EQ(find<Node>("input")->getColor(), (std::array<double, 3>{30, 30, 30}));
    const engine::Color4B text = find<kova::Label>("label")->engineLabel()->textColor();
    EXPECT_EQ((std::array<int, 3>{text.r, text.g, text.b}), (std::array<int, 3>{250, 240, 200}));
    EXPECT_EQ(find<Node>("layer")->getColor(), (std::array<double, 3>{20, 40, 60}));

    auto clip = find<kova::ClippingNode>("clip");
    // The cast to a reference throws if the engine node is of another class, which fails the test
    // at once.
    auto rect = dynamic_cast<engine::ClippingNode&>(*clip->node).clipRect();
    ASSERT_TRUE(rect.has_value());
    EXPECT_FLOAT_EQ(rect->origin.x, 90);
    EXPECT_FLOAT_EQ(rect->origin.y, 45);
    EXPECT_FLOAT_EQ(rect->size.width, 20);
    EXPECT_FLOAT_EQ(rect->size.height, 10);
    EXPECT_EQ(clip->_x, vm::Value("30")) << "a numeric text stays a text";

    auto sprite = find<kova::Sprite>("sprite");
    EXPECT_EQ(std::get<std::string>(sprite->path), "pic/red.png");
    EXPECT_EQ(sprite->overoll, "pic/hover.png");
    EXPECT_EQ(sprite->connect, "점프");
    EXPECT_EQ(sprite->touchRegisted, true);
    EXPECT_EQ(sprite->sprite()->texture()->width(), 16) << "the picture of path, not the one setSprite showed";
    EXPECT_EQ(sprite->contentSize(), (std::pair<double, double>{16, 8}));
    // The engine's pair for the blend mode set by name before the save, so the name was not just
    // stored but applied again.
    EXPECT_EQ(sprite->sprite()->blendFunc(), (engine::BlendFunc{engine::blend::kZero, engine::blend::kSrcColor}));
    EXPECT_EQ(sprite->ActiveActions(), 0);

    auto slider = find<kova::Slider>("slider");
    // The field and the getter are both checked, so that they agree on the reset value.
    EXPECT_EQ(slider->value, 0);
    EXPECT_EQ(slider->getValue(), 0);
    EXPECT_EQ(slider->img3, "ui/thumb.png");
    EXPECT_EQ(slider->parent.node.lock(), root) << "a node without a back link finds its parent by id";

    auto layer = find<kova::ColorLayer>("layer");
    EXPECT_EQ(layer->connect, "터치");
    EXPECT_EQ(layer->touchPriority, 60000);
    EXPECT_EQ(layer->contentSize(), (std::pair<double, double>{300, 40}));
    // Maps the node's own origin to the screen, which gives the drawn corner whatever the anchor
    // is.
    const engine::Vec2 corner = layer->node->nodeToWorldTransform().apply({0, 0});
    EXPECT_FLOAT_EQ(corner.x, 0);
    EXPECT_FLOAT_EQ(corner.y, 0) << "the bottom-left corner stays at the logical (0, 720)";

    auto label = find<kova::Label>("label");
    EXPECT_EQ(label->string(), "처음 글") << "the creation text, not the one setString gave";
    EXPECT_FLOAT_EQ(label->engineLabel()->dimensions().width, 0) << "the box is not restored";
    EXPECT_EQ(label->stroke, (std::array<double, 5>{0, 0, 0, 255, 2}));
    EXPECT_EQ(label->glow, (std::array<double, 4>{255, 255, 0, 200}));
    EXPECT_FALSE(label->shadow.has_value());

    auto input = find<kova::TextInput>("input");
    EXPECT_EQ(input->string(), "홍길동") << "the creation value, not what was typed";
    EXPECT_EQ(input->holder, "이름을 입력하세요");
    EXPECT_EQ(input->zOrder, kova::TextInput::kInterfaceZ);
    EXPECT_EQ(input->touchPriority, kova::TextInput::kGuiPriority);

    auto video = find<kova::VideoPlayer>("video");
    ASSERT_NE(video->player(), nullptr);
    EXPECT_TRUE(video->player()->isPlaying()) << "a restored video plays again";
    EXPECT_EQ(video->contentSize(), (std::pair<double, double>{64, 48}));

    auto rt = find<kova::RenderTexture>("rt");
    EXPECT_EQ(rt->renderList, (std::vector<std::string>{"label", "gone"}));
    ASSERT_NE(rt->timer, nullptr);
    EXPECT_TRUE(rt->timer->playing);
    EXPECT_EQ(api().FindTimer(rt->timer->id.value_or("")), rt->timer);
    // Frames run only now: once the timer ticks, the texture hides the label it lists, and the
    // visibility checks above would fail for it.
    frames(2);
    EXPECT_FALSE(label->isVisible()) << "the restored render texture draws its list";
}

TEST_F(SaveRoundTrip, ALoadLeavesNoOldNodeOrTimerBehind) {
    buildEveryClass();
    // Weak pointers, so that the test itself does not keep alive the nodes it expects to be gone.
    std::vector<std::weak_ptr<Node>> old;
    for (const auto& n : api()._regist_.Display.values()) old.push_back(n);
    auto oldTimer = std::weak_ptr<kova::Timer>(find<kova::RenderTexture>("rt")->timer);
    // The text is complete before load() starts clearing, because the argument is evaluated first.
    load(save());
    frames(1);
    for (const auto& w : old) EXPECT_TRUE(w.expired()) << "an old node is still held";
    // Something may still hold the old timer, but then it must have stopped. The first half also
    // keeps lock() from being dereferenced when it is null.
    EXPECT_TRUE(oldTimer.expired() || !oldTimer.lock()->playing);
    // A leftover timer would make this 2, since the restored texture registers its own.
    EXPECT_EQ(api()._regist_.Timers.size(), 1u) << "only the restored render texture's timer";
}

// Texts of every class that are not UTF-8 (names in the old Korean code page) are written in their
// encoded form, so the save can be written at all, and come back as they were.
TEST_F(SaveRoundTrip, TextsThatAreNotUtf8SurviveInEveryClass) {
    // Neither 0xb0 nor 0xb3 can begin a character in UTF-8, so these strings are certain to be
    // invalid there.
    const std::string ga = "\xb0\xa1", na = "\xb3\xaa";  // two syllables in the old code page
    png(root_, ga + ".png", kRed, 16, 8);
    png(root_, na + ".png", kGreen, 16, 8);
    png(root_, "thumb.png", apitest::kBlue, 10, 20);
    api().FILES.set("etc/" + ga + ".avi", "etc/packaged.avi");
    attach(kova::Sprite::create(api(), "sprite", ga + ".png", na + ".png", true));
    attach(kova::Slider::create(api(), "slider", ga + ".png", na + ".png", "thumb.png"));
    attach(kova::Label::create(api(), "label", ga, na, 20));
    attach(kova::TextInput::create(api(), "input", ga, na, ga, 20));
    attach(kova::VideoPlayer::create(api(), "video", "etc/" + ga + ".avi"));
    // The id itself is in the old code page here, so the registry, the timer's user data and the
    // list all have to carry such bytes.
    attach(kova::RenderTexture::create(api(), ga + "rt", 64, 64, {ga, "label"}));

    std::string text;
    // If a single class left a text unencoded, dump() would throw here.
    ASSERT_NO_THROW(text = save());
    load(text);

    auto sprite = find<kova::Sprite>("sprite");
    EXPECT_EQ(std::get<std::string>(sprite->path), ga + ".png");
    EXPECT_EQ(sprite->overoll, na + ".png");
    auto slider = find<kova::Slider>("slider");
    EXPECT_EQ(slider->img1, ga + ".png");
    EXPECT_EQ(slider->img2, na + ".png");
    auto label = find<kova::Label>("label");
    EXPECT_EQ(label->text, ga);
    EXPECT_EQ(label->font, na);
    auto input = find<kova::TextInput>("input");
    EXPECT_EQ(input->holder, ga);
    EXPECT_EQ(input->value, na);
    EXPECT_EQ(input->font, ga);
    EXPECT_EQ(find<kova::VideoPlayer>("video")->path, "etc/" + ga + ".avi");
    // Finding it by the raw bytes shows that the id was decoded before the node was registered.
    auto rt = find<kova::RenderTexture>(ga + "rt");
    EXPECT_EQ(rt->renderList, (std::vector<std::string>{ga, "label"}));
    // Its timer finds it by the id in its user data, which a save writes with the timers.
    EXPECT_NO_THROW(rt->timer->userdata.dump());
    frames(2);
    // A timer whose id finds no render texture stops at its next tick, so one still playing after
    // two frames has found its node by the decoded id.
    EXPECT_TRUE(rt->timer->playing);
    EXPECT_FALSE(label->isVisible()) << "the render texture drew its list";
}

}  // namespace
