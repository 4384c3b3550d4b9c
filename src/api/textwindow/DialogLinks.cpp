// Link blocks: the tappable blocks under the letters of a "연결" run. The first tap selects a
// block, the second resets the window and continues the waiting thread at the block's label.
#include "api/Api.h"
#include "api/animation/TweenCombined.h"
#include "api/animation/TweenSimple.h"
#include "api/nodes/ColorLayer.h"
#include "api/nodes/Sprite.h"
#include "api/textwindow/Dialog.h"
#include "base/Log.h"

namespace kova {
namespace {

constexpr double kBlockPriority = 50001;
constexpr double kFeedbackSeconds = 0.5;

bool hasText(const std::optional<std::string>& s) { return s && !s->empty(); }

// A picture's own size: the image-size manifest's, else the node's.
std::pair<double, double> pictureSize(Api& api, const Sprite& sprite) {
    // The path is a variant, and only its text form can be looked up in the manifest; other forms
    // use the node's size.
    if (const auto* path = std::get_if<std::string>(&sprite.path)) {
        auto size = api.IMAGES.lookup("image/" + *path);
        if (!size) size = api.IMAGES.lookup(*path);
        if (size) return {size->w, size->h};
    }
    return sprite.contentSize();
}

}  // namespace

// Makes the block before its extent is known: a colour block starts at 0 by 0 and y at 0, and
// connectBlockModify sets the real size and place. The image flag records whether a picture was
// made, since later code scales a picture but resizes a colour block. A colour without alpha gets
// 60.
std::shared_ptr<ConnectBlock> Dialog::createConnectBlock(const std::string& label) {
    const DialogConfig& c = selected();
    const DialogLinkBlockConfig& b = c.linkBlock;
    const auto [r, g, bl, alpha] = colorRgba(b.color, 60);
    auto block = std::make_shared<ConnectBlock>();
    if (hasText(b.unselect)) {
        if (auto sprite = Sprite::create(api_, api_.GetUUID(), *b.unselect)) {
            sprite->setAnchorPoint(0, 0);
            block->node = sprite;
            block->image = true;
        } else {
            base::logLine("text window: the link block picture " + *b.unselect + " cannot be made; a colour block instead");
        }
    }
    if (!block->node) block->node = ColorLayer::create(api_, api_.GetUUID(), r, g, bl, alpha, 0, 0);
    Node& node = *block->node;
    node.setOpacity(alpha);
    // Both at 0 counts as the start of the text, so the block begins at the left margin; otherwise
    // it begins at lastX.
    const bool atRest = lastX == 0 && lastY == 0;
    node.setPosition(atRest ? c.marginX.value_or(0) : lastX, 0.0);
    block->bmrk = label;
    block->selectSprite = b.select;
    block->unselectSprite = b.unselect;
    api_.AttachDisplay(block->node, kBackgroundId);
    block->check = 0;
    node.touchPriority = kBlockPriority;

    // The block owns the node and the node owns its handlers, so a strong block pointer in them
    // would form a cycle and keep all of it alive. The window's token turns a tap after its end
    // into a no-op.
    std::weak_ptr<Dialog*> token = self_;
    std::weak_ptr<ConnectBlock> weakBlock = block;
    node.onTouchUp = [token, weakBlock, sound = b.linkSound](std::optional<engine::Vec2>, Node&) {
        auto self = token.lock();
        auto tapped = weakBlock.lock();
        if (!self || !tapped) return;
        Dialog& window = **self;
        window.playSound(kLinkSoundId, sound);
        // True only when an earlier tap set check and no miss has cleared it since. The locked
        // pointer keeps the label readable after Reset, whatever the window lets go of.
        if (tapped->check == 1) {
            window.Reset();
            window.showingDelFlag = true;
            window.answerAt(window.callstack, tapped->bmrk);
        }
        tapped->check = 1;
        if (tapped->image && hasText(tapped->selectSprite))
            if (auto* sprite = dynamic_cast<Sprite*>(tapped->node.get())) sprite->setSprite(*tapped->selectSprite);
    };
    node.onTouchMiss = [weakBlock](std::optional<engine::Vec2>, Node&) {
        auto missed = weakBlock.lock();
        if (!missed) return;
        missed->check = 0;
        if (missed->image && hasText(missed->unselectSprite))
            if (auto* sprite = dynamic_cast<Sprite*>(missed->node.get())) sprite->setSprite(*missed->unselectSprite);
    };
    // Alpha 60 fades to 6 and back in one second, over and over.
    node.onTouchAnim = std::make_shared<Forever>(std::make_shared<Sequence>(
        std::vector<TweenPtr>{std::make_shared<FadeTo>(kFeedbackSeconds, alpha / 10),
                              std::make_shared<FadeTo>(kFeedbackSeconds, alpha)}));
    listenOnBlock(block->node);
    connects.push_back(block);
    return block;
}

// With fitWidth the block starts at the left margin and takes the window's configured width, or
// the given width when none is configured. Otherwise it keeps its x and takes the given width.
void Dialog::connectBlockModify(ConnectBlock& block, double bottomY, double width, double height) {
    if (!block.node) return;
    const DialogConfig& c = selected();
    const bool fit = c.linkBlock.fitWidth.value_or(false);
    const double spanned = fit ? c.width.value_or(width) : width;
    Node& node = *block.node;
    const double x = fit ? c.marginX.value_or(0) : node.position().first;
    if (auto* sprite = block.image ? dynamic_cast<Sprite*>(&node) : nullptr) {
        const auto [iw, ih] = pictureSize(api_, *sprite);
        // A picture is stretched by scale: 200 wide over a span of 300 gives 1.5. A size of 0
        // gives scale 0 instead of a division by zero.
        node.setScaleX(iw > 0 ? spanned / iw : 0);
        node.setScaleY(ih > 0 ? height / ih : 0);
        node.setAnchorPoint(0, 0);
    } else {
        node.setContentSize(spanned, height);
    }
    node.setPosition(x, bottomY - windowHeight());
}

}  // namespace kova
