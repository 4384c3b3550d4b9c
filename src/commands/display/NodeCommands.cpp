// Nodes: "노드" puts up an empty container; "삭제" takes a node down, at once or through an exit
// effect; "화면초기화" clears the text window and every node that is not preserved; "노드정보" reports
// a node's position or rotation.
//
// A node leaving through an effect is registered under a generated id at once, so its old id is
// free for a new node; it keeps the old id in `formerId` (a blocker's exit releases its hooks under
// it). A one-shot timer of the effect's length (the stored kind deleteAfterEffect, user data
// {"id", "timer"}) detaches the node under that generated id when it fires, only if that node
// carries the timer's token in `removalTimer`: an id handed out again after the node went early
// belongs to another node.
#include <memory>
#include <string>

#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/Timer.h"
#include "api/Vocabulary.h"
#include "api/nodes/Node.h"
#include "api/textwindow/Dialog.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/Families.h"
#include "commands/UserData.h"
#include "native/JsonText.h"
#include "vm/Machine.h"

namespace commands {
namespace {

constexpr const char* kDeleteAfterEffect = "deleteAfterEffect";

void node(CommandContext& ctx, const Args& a) {
    const std::string id = a.text("아이디");
    const std::string parent = a.text("부모");
    const Position where = a.position();
    const vm::Value size = a.raw("크기", "원본크기");
    const bool preserve = a.yes("항상표시");
    const double rotation = a.numberOr("회전", 0.0, 0);
    const auto anchor = imageAnchor(a.machine());

    auto n = kova::Node::create(ctx.api, id);
    ctx.api.AttachDisplay(n, parent);
    n->setAnchorPoint(anchor.first, anchor.second);
    auto [sx, sy] = kova::StrEnumToScale(*n, size);
    n->setScale(sx, sy);
    where.apply(*n);
    n->setPreserve(preserve);
    n->setRotate(rotation);
}

// deleteAfterEffect. User data without a token (an older record) removes whatever holds the id.
kova::Timer::Function deleteAfterEffect(CommandContext& ctx) {
    return [&ctx](kova::Timer& timer, double) {
        const auto id = userDataText(timer.userdata, "id");
        if (!id) return;
        auto leaving = ctx.api.FindNode(*id);
        if (!leaving) return;
        const auto token = userDataText(timer.userdata, "timer");
        if (token && leaving->removalTimer != token) return;
        ctx.api.DetachDisplay(leaving);
    };
}

// Fades every descendant out, a child's own children before the child.
void fadeDescendants(kova::Node& parent, const kova::ImageEffect& fade, double seconds) {
    for (const auto& child : parent.children()) {
        fadeDescendants(*child, fade, seconds);
        fade(*child, seconds);
    }
}

void deleteNode(CommandContext& ctx, const Args& a) {
    const std::string id = a.text("아이디");
    const vm::Value effectName = a.raw("효과", "");
    const double seconds = a.numberOr("효과시간", 0.25, 0.25);
    if (id.empty()) return;
    auto n = ctx.api.FindNode(id);
    if (!n) return;
    if (effectName.isText() && effectName.text().empty()) {
        ctx.api.DetachDisplay(n);
        return;
    }
    const kova::ImageEffect* effect = exitEffect(effectName);
    if (!effect) return;

    const std::string leavingId = ctx.api.GetUUID();
    if (!n->formerId) n->formerId = id;
    n->changeId(leavingId);
    (*effect)(*n, seconds);
    // The timer's own id is its token: no other timer holds it while this one waits.
    const std::string timerId = ctx.api.GetUUID();
    n->removalTimer = timerId;
    auto timer = kova::Timer::create(
        ctx.api, timerId, seconds, deleteAfterEffect(ctx), false, std::nullopt,
        nlohmann::json{{"id", native::textToJson(leavingId)}, {"timer", native::textToJson(timerId)}});
    timer->kind = kDeleteAfterEffect;
    timer->run();
    fadeDescendants(*n, *kova::fs_imageDeleteEffect().find("페이드"), seconds);
}

void screenClean(CommandContext& ctx) {
    if (ctx.dialog) ctx.dialog->Clear();
    ctx.api.ClearNonPreserveDisplay();
}

void nodeInfo(CommandContext& ctx, vm::Machine& m, const Args& a) {
    auto n = ctx.api.FindNode(a.text("아이디"));
    if (!n) return;
    const vm::Value kind = a.raw("타입", "");
    if (!kind.isText()) return;
    if (kind.text() == "X좌표") m.returnValue(n->position().first);
    else if (kind.text() == "Y좌표") m.returnValue(n->position().second);
    else if (kind.text() == "회전값") m.returnValue(n->getRotate());
}

}  // namespace

void registerNodeCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    handlers.set("HBX_NODE", [&ctx](vm::Machine& m) { node(ctx, Args(m, "노드")); });
    handlers.set("HBX_DELETENODE", [&ctx](vm::Machine& m) { deleteNode(ctx, Args(m, "삭제")); });
    handlers.set("HBX_SCREENCLEAN", [&ctx](vm::Machine&) { screenClean(ctx); });
    handlers.set("HBX_GET_NODEINFO", [&ctx](vm::Machine& m) { nodeInfo(ctx, m, Args(m, "노드정보")); });

    kova::HandlerKinds::Kind after;
    after.timer = [&ctx](const kova::HandlerDescriptor&) { return deleteAfterEffect(ctx); };
    ctx.api.handlerKinds().add(kDeleteAfterEffect, std::move(after));
}

}  // namespace commands
