// Touch targets: "터치영역" is an invisible rectangle that starts a new thread at a label when
// tapped; "이전터치막기" puts up a full-screen blocker that takes every touch aimed at the targets
// registered before it and holds the gesture hooks until it leaves. A hook held by several blockers
// plays once all of them have left.
//
// The callbacks are the stored kinds areaLink (the label in the node's `connect`), swallow (the
// blocker's tap, which does nothing) and resumeGestures (the blocker's exit event "touch_modal",
// which releases the holds taken under its id, the id it had before "삭제" moved it when it leaves
// through an effect).
#include <memory>
#include <string>

#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/Scene.h"
#include "api/input/TouchManager.h"
#include "api/nodes/ColorLayer.h"
#include "api/nodes/Node.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/ContextParts.h"
#include "commands/Families.h"
#include "commands/display/LabelTaps.h"
#include "vm/Machine.h"

namespace commands {
namespace {

constexpr const char* kAreaLink = "areaLink";
constexpr const char* kSwallow = "swallow";
constexpr const char* kResumeGestures = "resumeGestures";
constexpr const char* kTouchModalExit = "touch_modal";
constexpr double kBlockerSize = 99999;

// areaLink
kova::TouchCallback areaLink(CommandContext& ctx) {
    return [&ctx](std::optional<engine::Vec2>, kova::Node& node) {
        startThreadAtLabel(ctx.vm, "터치영역 " + node.id, node.connect.value_or(""));
    };
}

// swallow
kova::TouchCallback swallow() {
    return [](std::optional<engine::Vec2>, kova::Node&) {};
}

// resumeGestures
kova::ExitFunction resumeGestures(CommandContext& ctx) {
    return [&ctx](kova::Node& node) {
        const auto& scene = ctx.api.scene();
        if (scene) scene->releaseAllTouchGesture(vm::Value(node.formerId.value_or(node.id)));
    };
}

void touchArea(CommandContext& ctx, const Args& a) {
    const std::string id = a.text("아이디");
    const auto corner = a.position("");
    const auto [w, h] = piecesOf<2>(a.raw("크기", ""));
    const std::string link = a.text("북마크이동");
    const bool gui = a.yes("GUI");

    auto area = kova::ColorLayer::create(ctx.api, id, 225, 30, 30, 0, w, h);
    // No keywords: 위치 is always "x,y".
    const auto [x, y] = corner.xy ? *corner.xy : [&] {
        const auto p = piecesOf<2>(corner.keyword);
        return std::pair(p[0], p[1]);
    }();
    area->setPosition(x, y);
    area->connect = link;
    area->onTouchUp = areaLink(ctx);
    area->touchKinds.up = kAreaLink;
    if (gui) putOnInterfaceLayer(*area, ctx.interfaceLayers.z(a.command()));
    ctx.api.touchManager().registNode(area);
    ctx.api.AttachDisplay(area);
}

void touchBlocker(CommandContext& ctx, const Args& a) {
    const std::string id = a.text("아이디");
    const auto& scene = currentScene(ctx);
    auto blocker = kova::Node::create(ctx.api, id);
    blocker->setContentSize(kBlockerSize, kBlockerSize);
    blocker->onTouchUp = swallow();
    blocker->touchKinds.up = kSwallow;
    blocker->registOnExit(kTouchModalExit, resumeGestures(ctx), kResumeGestures);
    blocker->perfectPriority = true;
    ctx.api.touchManager().registNode(blocker);
    // A blocker already under the id leaves first and releases its holds; then every hook is held.
    ctx.api.AttachDisplay(blocker);
    scene->holdAllTouchGesture(vm::Value(id));
}

}  // namespace

void registerTouchCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    handlers.set("HBX_TOUCHAREA", [&ctx](vm::Machine& m) { touchArea(ctx, Args(m, "터치영역")); });
    handlers.set("HBX_MODAL_NODE", [&ctx](vm::Machine& m) { touchBlocker(ctx, Args(m, "이전터치막기")); });

    kova::HandlerKinds& kinds = ctx.api.handlerKinds();
    kova::HandlerKinds::Kind area;
    area.touch = [&ctx](const kova::HandlerDescriptor&) { return areaLink(ctx); };
    kinds.add(kAreaLink, std::move(area));

    kova::HandlerKinds::Kind nothing;
    nothing.touch = [](const kova::HandlerDescriptor&) { return swallow(); };
    kinds.add(kSwallow, std::move(nothing));

    kova::HandlerKinds::Kind resume;
    resume.exit = [&ctx](const kova::HandlerDescriptor&) { return resumeGestures(ctx); };
    kinds.add(kResumeGestures, std::move(resume));
}

}  // namespace commands
