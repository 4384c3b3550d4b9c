// Building the window's nodes from the selected record: background, name window, cursor, the name
// label; the cursor's place; the appear and disappear animations and how long they last.
#include "api/Api.h"
#include "api/Vocabulary.h"
#include "api/animation/AnimMgr.h"
#include "api/animation/TweenCombined.h"
#include "api/animation/TweenSimple.h"
#include "api/nodes/ColorLayer.h"
#include "api/nodes/Label.h"
#include "api/nodes/Sprite.h"
#include "api/textwindow/Backlog.h"
#include "api/textwindow/Dialog.h"
#include "base/Log.h"

namespace kova {
namespace {

constexpr double kBackgroundZ = 9000;
constexpr double kNameWindowZ = 50000;
constexpr double kCursorZ = 50000;
constexpr double kNameTextSize = 30;
constexpr double kBlinkOpacity = 100;
constexpr double kBlinkSeconds = 0.5;
constexpr double kCursorAnimFrame = 0.01;
constexpr double kNoClosingSeconds = 0.01;

// The content height of a picture as the image-size manifest gives it, else as the node has it.
double pictureHeight(Api& api, const std::string& path, const Node& node) {
    auto size = api.IMAGES.lookup("image/" + path);
    if (!size) size = api.IMAGES.lookup(path);
    return size ? size->h : node.contentSize().second;
}

bool hasText(const std::optional<std::string>& s) { return s && !s->empty(); }

// The window's tint and opacity are its own: the letters and the name keep their colours.
void keepToItself(Node& node) {
    if (!node.node) return;
    node.node->setCascadeColorEnabled(false);
    node.node->setCascadeOpacityEnabled(false);
}

}  // namespace

// Falls back to a colour box when the picture is absent, empty or cannot be made. The width and
// height reach the colour box alone, so callers cast the result to Sprite to learn which one they
// got before they choose a height.
std::shared_ptr<Node> Dialog::makeBox(const std::string& id, const std::optional<std::string>& picture, double w,
                                      double h, const std::optional<ColorList>& color, const char* what) {
    const auto [r, g, b, a] = colorRgba(color);
    if (hasText(picture)) {
        if (auto sprite = Sprite::create(api_, id, *picture)) {
            sprite->setColor(r, g, b);
            sprite->setOpacity(a);
            return sprite;
        }
        base::logLine(std::string("text window: the ") + what + " picture " + *picture +
                      " cannot be made; a colour box instead");
    }
    return ColorLayer::create(api_, id, r, g, b, a, w, h);
}

// Builds the nodes when needUpdate is set or no background exists, and otherwise reuses them. The
// name is refreshed in both cases. The callback is told which case it was and runs after the nodes
// are in place; needUpdate is cleared after it.
void Dialog::_make(const BuildCallback& callback) {
    const DialogConfig& c = selected();
    if (!background) needUpdate = true;
    const bool build = needUpdate;
    if (build) {
        Clear();
        background = makeBox(kBackgroundId, c.path, c.width.value_or(300), c.height.value_or(300),
                             c.background_color, "background");
        // The cast succeeds only when the picture was really made, which also means c.path holds a
        // value. The anchor at 0, 0 makes x and y place the picture's corner. windowH_ is kept
        // because the positions of the window's children are worked out from it.
        if (dynamic_cast<Sprite*>(background.get())) {
            background->setAnchorPoint(0, 0);
            windowH_ = pictureHeight(api_, *c.path, *background);
        } else {
            windowH_ = c.height.value_or(300);
        }
        keepToItself(*background);
        background->setPosition(c.x.value_or(0), c.y.value_or(0));
        background->setZ(kBackgroundZ);
        api_.AttachDisplay(background);
        // Both come after the background: the cursor is attached under the background's id, and
        // createCursor gives up without one.
        createNameWindow();
        createCursor();
    }
    updateName();
    if (callback) callback(build);
    needUpdate = false;
}

// Without a name no name window is made. A name given after such a build needs another build to
// show, since updateName finds no window to put its label in.
void Dialog::createNameWindow() {
    if (!name) return;
    const DialogNameConfig& n = selected().name;
    nameWindow = makeBox(kNameWindowId, n.path, n.width.value_or(300), n.height.value_or(50), n.background_color,
                         "name window");
    if (dynamic_cast<Sprite*>(nameWindow.get())) {
        nameWindow->setAnchorPoint(0, 0);
        nameH_ = pictureHeight(api_, *n.path, *nameWindow);
    } else {
        nameH_ = n.height.value_or(50);
    }
    keepToItself(*nameWindow);
    nameWindow->setPosition(n.x.value_or(0), n.y.value_or(0));
    nameWindow->setZ(kNameWindowZ);
    api_.AttachDisplay(nameWindow);
}

void Dialog::createCursor() {
    if (!background) return;
    const DialogCursorConfig& k = selected().cursor;
    cursor = makeBox(kCursorId, k.sprite, k.width.value_or(20), k.height.value_or(10), k.color, "cursor");
    // Starts hidden; SetCursorVisible places it by the last letter before it shows it.
    cursor->setVisible(false);
    cursor->setZ(kCursorZ);
    api_.AttachDisplay(cursor, kBackgroundId);
}

void Dialog::updateName() {
    if (!nameDirty) return;
    backlog_.setName(name);
    if (nameWindow)
        for (const auto& child : nameWindow->children()) api_.DetachDisplay(child, true);
    // Tested after the backlog and the old label are dealt with, so taking the name away affects
    // them too and not just the new label.
    if (!name || !nameWindow) return;
    const DialogConfig& c = selected();
    const DialogNameConfig& n = c.name;
    // The name's own font comes first, then the window's font, then the default.
    const std::string font = n.font ? *n.font : c.font.value_or(kDialogDefaultFont);
    auto label = Label::create(api_, api_.GetUUID(), *name, font, n.text_size.value_or(kNameTextSize));
    api_.AttachDisplay(label, kNameWindowId);
    if (!n.text_color) base::logLine("text window: the name window has no text_color; the name is white");
    const auto [r, g, b, a] = colorRgba(n.text_color);
    label->setColor(r, g, b);
    const auto [x, y] = StrEnumToPos(*label, vm::Value(n.text_align.value_or("화면중앙")));
    // A child's y is the wanted y less the height of its parent: 25 in a name window 50 high
    // becomes -25.
    label->setPosition(x, y - nameH_);
    if (auto o = effectNumbers<5>(n.text_outline)) label->setStroke((*o)[0], (*o)[1], (*o)[2], (*o)[3], (*o)[4]);
    // The record counts the shadow's offset downward and the label takes it the other way, so 3 is
    // passed as -3. A list of six numbers leaves the seventh, the blur, at 0.
    if (auto s = effectNumbers<7>(n.text_shadow))
        label->setShadow((*s)[0], (*s)[1], (*s)[2], (*s)[3], (*s)[4], -(*s)[5], (*s)[6]);
    if (auto w = effectNumbers<4>(n.text_outglow)) label->setGlow((*w)[0], (*w)[1], (*w)[2], (*w)[3]);
}

double Dialog::windowHeight() const { return windowH_; }

// Searches from the end and skips labels with empty text, so the cursor follows the last letter
// that has some. Null when there is none.
std::shared_ptr<Label> Dialog::lastLetter() const {
    for (auto it = allwords.rbegin(); it != allwords.rend(); ++it)
        if (!it->label->text.empty()) return it->label;
    return nullptr;
}

// Ignored while cursorUpdateDisable is set, as it is from closeWindow until the closing timer
// fires. A call with true on a cursor already shown moves it without restarting its animation.
void Dialog::SetCursorVisible(bool flag) {
    if (cursorUpdateDisable || !cursor) return;
    if (flag && !cursor->isVisible()) {
        // A cursor shown again starts its animation over rather than adding a second one.
        AnimMgr& anims = api_.animMgr();
        anims.stop(*cursor);
        cursor->StopAction();
        if (const auto& anim = selected().cursor.anim) {
            if (anims.isAnim(*anim)) {
                anims.run(*anim, 0, 0, std::nullopt, kCursorAnimFrame, std::nullopt, cursor);
            } else {
                // One round lasts a second: half a second to opacity 100 and half a second back to
                // 255.
                auto blink = std::make_shared<Sequence>(std::vector<TweenPtr>{
                    std::make_shared<FadeTo>(kBlinkSeconds, kBlinkOpacity), std::make_shared<FadeTo>(kBlinkSeconds, 255)});
                Forever(blink).run(*cursor);
            }
        }
    }
    // Adding the window height turns the letter's child y back into the form SetCursorPosition
    // expects, which subtracts it again. A letter at 100, -40, sized 20 by 30, in a window 300
    // high gives 110, 275. Without any letter the cursor stays where it was.
    if (auto letter = lastLetter()) {
        const auto [cx, childY] = letter->position();
        const auto [w, h] = letter->contentSize();
        SetCursorPosition(cx + w / 2, childY + windowHeight() + h / 2);
    }
    cursor->setVisible(flag);
}

// A picture is shifted by half its size, a colour box is not. For 110, 275 in a window 300 high, a
// picture of 20 by 10 goes to 120, -30 and a colour box to 110, -25.
void Dialog::SetCursorPosition(double x, double y) {
    if (!cursor) return;
    const double H = windowHeight();
    if (dynamic_cast<Sprite*>(cursor.get())) {
        const auto [cw, ch] = cursor->contentSize();
        cursor->setPosition(x + cw / 2, y - ch / 2 - H);
    } else {
        cursor->setPosition(x, y - H);
    }
}

// Tries the disappear animation before the effect, in the same order as playWindowAnimation. Keep
// the two in step, or the closing timer fires before the animation ends or long after it.
double Dialog::closingSeconds() const {
    const DialogConfig& c = selected();
    AnimMgr& anims = api_.animMgr();
    if (c.disappearAnim && anims.isAnim(*c.disappearAnim))
        return anims.maxFrame(*c.disappearAnim, 0) * kWindowAnimFrame;
    if (c.effect && fs_imageDeleteEffect().find(*c.effect)) {
        if (!c.effectSec) base::logLine("text window: the effect " + *c.effect + " has no effectSec; it takes 0 seconds");
        return c.effectSec.value_or(0);
    }
    // Nothing will play, but closing still goes through the timer, with a very short wait.
    return kNoClosingSeconds;
}

// A registered animation wins over the effect. An animation name that is not registered falls
// through to the effect, and when that is unknown too nothing plays.
void Dialog::playWindowAnimation(bool appear) {
    const DialogConfig& c = selected();
    AnimMgr& anims = api_.animMgr();
    const auto& anim = appear ? c.appearAnim : c.disappearAnim;
    if (anim && anims.isAnim(*anim)) {
        // Track 0 to its end frame, once.
        for (const auto& node : {background, nameWindow})
            if (node) anims.run(*anim, 0, 0, std::nullopt, kWindowAnimFrame, 1, node);
        return;
    }
    if (!c.effect) return;
    const ImageEffect* effect = (appear ? fs_imageEffect() : fs_imageDeleteEffect()).find(*c.effect);
    if (!effect) return;
    const double seconds = c.effectSec.value_or(0);
    if (background) (*effect)(*background, seconds);
    // The effect reaches the name window on appearing only, whereas a registered animation runs on
    // both nodes in either direction.
    if (appear && nameWindow) (*effect)(*nameWindow, seconds);
}

}  // namespace kova
