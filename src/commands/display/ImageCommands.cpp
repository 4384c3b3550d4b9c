// Pictures: "이미지" puts up a picture node, or with 유지 changes the picture node under the id; a
// 북마크이동 makes it a button that starts a new thread at the label. "이미지로딩" has a picture
// decoded into the texture cache for its first show; "메모리최적화" drops the textures nothing uses
// and the sheet cache.
//
// The sprite is placed at once with the image-size manifest's size while its picture loads in the
// background. Its tap is the stored kind imageLink: it reads the label from the node it is given
// and starts nothing once no picture node is registered under that node's id, nor while the picture
// is leaving through an exit effect ("삭제" with 효과): a button on its way out answers no taps.
#include <memory>
#include <optional>
#include <string>

#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/animation/AnimMgr.h"
#include "api/input/TouchManager.h"
#include "api/nodes/Sprite.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/Families.h"
#include "commands/display/LabelTaps.h"
#include "vm/Machine.h"

namespace commands {
namespace {

constexpr const char* kImageLink = "imageLink";

// imageLink
kova::TouchCallback imageLink(CommandContext& ctx) {
    return [&ctx](std::optional<engine::Vec2>, kova::Node& node) {
        if (!std::dynamic_pointer_cast<kova::Sprite>(ctx.api.FindNode(node.id))) return;
        if (node.removalTimer) return;
        startThreadAtLabel(ctx.vm, "이미지 " + node.id, node.connect.value_or(""));
    };
}

// Every argument, read before anything changes.
struct ImageArgs {
    std::string id, file, parent, link;
    std::optional<std::string> hover;
    Position where;
    vm::Value size;
    std::pair<double, double> anchor;
    std::string blend;
    double rotation, opacity, effectSeconds;
    std::array<double, 3> colour;
    Flip flip;
    bool gui, inScreenShots, preserve, keep, smooth;
    const kova::ImageEffect* effect;
};

ImageArgs readImageArgs(const Args& a) {
    ImageArgs r;
    r.id = a.text("아이디");
    r.file = a.text("파일명");
    r.parent = a.text("부모");
    r.link = a.text("북마크이동");
    if (std::string hover = a.text("오버롤"); !hover.empty()) r.hover = std::move(hover);
    r.where = a.position();
    r.size = a.raw("크기", "원본크기");
    r.anchor = imageAnchor(a.machine());
    r.blend = a.text("색상모드", "기본");
    r.rotation = a.numberOr("회전", 0.0, 0);
    r.opacity = a.numberOr("투명도", "255", 255);
    r.effectSeconds = a.numberOr("효과시간", 0.25, 0.25);
    r.colour = a.colour("색상", "255,255,255", {255, 255});
    r.flip = a.flip();
    r.gui = a.yes("GUI");
    r.inScreenShots = a.yes("스크린샷노출", true);
    r.preserve = a.yes("항상표시");
    r.keep = a.yes("유지");
    r.smooth = a.yes("안티", true);
    r.effect = entryEffect(a.raw("효과"));
    return r;
}

// The picture node under the id, its actions and keyframe animation stopped, showing the new picture.
std::shared_ptr<kova::Sprite> reuse(CommandContext& ctx, const ImageArgs& r) {
    auto sprite = std::dynamic_pointer_cast<kova::Sprite>(ctx.api.FindNode(r.id));
    if (!sprite) return nullptr;
    ctx.api.animMgr().stop(*sprite);
    sprite->StopAction();
    sprite->setSprite(r.file);
    sprite->setVisible(true);
    return sprite;
}

void image(CommandContext& ctx, const Args& a) {
    const ImageArgs r = readImageArgs(a);
    if (r.file.empty()) return;
    std::shared_ptr<kova::Sprite> sprite = r.keep ? reuse(ctx, r) : nullptr;
    if (!sprite) {
        sprite = kova::Sprite::create(ctx.api, r.id, r.file, r.hover);
        if (!sprite) {
            ctx.vm.print("이미지 " + r.id + ": no picture '" + r.file + "'");
            return;
        }
        ctx.api.AttachDisplay(sprite, r.parent);
    }

    kova::Sprite& s = *sprite;
    s.setBlendMode(r.blend);
    s.setAnchorPoint(r.anchor.first, r.anchor.second);
    auto [sx, sy] = kova::StrEnumToScale(s, r.size);
    s.setScale(sx, sy);
    r.where.apply(s);
    if (r.gui) putOnInterfaceLayer(s, ctx.interfaceLayers.z(a.command()));
    s.setIncludeScreenShot(r.inScreenShots);
    s.setColor(r.colour[0], r.colour[1], r.colour[2]);
    s.setOpacity(r.opacity);
    s.setFlip(r.flip.horizontal, r.flip.vertical);
    s.setPreserve(r.preserve);
    s.setRotate(r.rotation);
    s.setAntiAlias(r.smooth);

    if (!r.link.empty()) {
        s.connect = r.link;
        s.onTouchUp = imageLink(ctx);
        s.touchKinds.up = kImageLink;
        // A reused button is in the touch order already.
        if (!s.touchRegisted.value_or(false)) ctx.api.touchManager().registNode(sprite);
    }
    if (r.effect) (*r.effect)(s, r.effectSeconds);
}

// The picture decoded on the texture cache's workers, alongside the other preloads of the step; a node
// showing it, in the same frame or later, waits for that decode and draws it at once.
void loadImage(CommandContext& ctx, const Args& a) {
    const std::string file = a.text("파일명");
    if (file.empty()) return;
    kova::Sprite::preload(ctx.api, ctx.api.GetUUID(), file);
}

void cleanUpMemory(CommandContext& ctx) {
    if (ctx.api.password.empty()) ctx.api.removeUnusedTextures();
    ctx.state.sheetCache.clear();
}

}  // namespace

void registerImageCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    handlers.set("HBX_IMAGE", [&ctx](vm::Machine& m) { image(ctx, Args(m, ctx.imageCommand)); });
    handlers.set("HBX_IMAGE_LOAD", [&ctx](vm::Machine& m) { loadImage(ctx, Args(m, "이미지로딩")); });
    handlers.set("HBX_CLEANUP_MEMORY", [&ctx](vm::Machine&) { cleanUpMemory(ctx); });

    kova::HandlerKinds::Kind link;
    link.touch = [&ctx](const kova::HandlerDescriptor&) { return imageLink(ctx); };
    ctx.api.handlerKinds().add(kImageLink, std::move(link));
}

}  // namespace commands
