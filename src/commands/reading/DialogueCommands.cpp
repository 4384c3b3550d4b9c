// Dialogue and the click wait: "독백" and "대화" prepare the text window, hand it the letters of
// their text in batches and wait on "클릭"; "대사지우기" removes the window; "클릭대기" holds the
// calling thread until a tap anywhere, or a delay.
//
// The click wait is the node "ClickWait" above the text window's catcher, with the thread's index
// in its field `callstack` and the storable touch kind resumeThread, and, when it has a delay, the
// timer "KOVA_ClickWait_Update". It ends once, by whichever comes first; the thread is held as a
// ThreadRef, so a wait whose thread ended, or one from before a load, resumes nothing.
#include "commands/reading/ClickWait.h"

#include <memory>

#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/Timer.h"
#include "api/input/TouchManager.h"
#include "api/nodes/Node.h"
#include "api/textwindow/Dialog.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/ContextParts.h"
#include "commands/Families.h"
#include "native/JsonText.h"
#include "vm/Machine.h"

namespace commands {
namespace {

constexpr const char* kClickWaitTimer = "KOVA_ClickWait_Update";
constexpr const char* kResumeThread = "resumeThread";
constexpr double kWaitSize = 99999;

// The wait of "대기시간": 0 or a value that is no number takes the auto-read delay, if any.
double waitSeconds(const CommandContext& ctx, const Args& a) {
    const double wait = a.numberOr("대기시간", 0.0, 0);
    return wait == 0 ? ctx.api.AutoreadSpeed.value_or(0) : wait;
}

// The text of 내용 into the window in batches cut at tags (which are not applied); then "클릭"
// when a batch was added.
void writeContent(CommandContext& ctx, kova::Dialog& window, const Args& a, const std::string& configId) {
    const vm::Value content = a.raw("내용", "");
    if (!content.isText()) throw vm::ScriptError("내용 is no text");
    if (!window.config(configId)) throw vm::ScriptError("대사창 '" + configId + "' names no text window configuration");
    const auto pieces = ctx.state.splitter.build_plaintText_To_extendArgu({}, content.text());
    bool added = false;
    std::vector<std::string> batch;
    auto flush = [&] {
        if (batch.empty()) return;
        window.Add(batch);
        batch.clear();
        added = true;
    };
    for (const TextPiece& piece : pieces) {
        if (piece.isText) batch.push_back(piece.text);
        else flush();
    }
    flush();
    if (added) window.AddMarkup(kova::MarkupRecord{"클릭", {}, false});
}

// The configuration a line asks for, or the fallback, said on the console, when it names none.
std::string configFor(CommandContext& ctx, kova::Dialog& window, vm::Machine& m, const std::string& asked) {
    if (window.config(asked) || ctx.fallbackDialogConfig.empty() || !window.config(ctx.fallbackDialogConfig))
        return asked;
    m.print("대사창 '" + asked + "' names no text window configuration: the line shows as '" +
            ctx.fallbackDialogConfig + "'");
    return ctx.fallbackDialogConfig;
}

void monolog(CommandContext& ctx, vm::Machine& m) {
    kova::Dialog& window = windowOf(ctx);
    const Args a(m, "독백");
    const bool keep = a.yes("유지");
    const std::string configId = configFor(ctx, window, m, a.text("대사창", "독백"));
    const bool inputWait = a.yes("입력대기", true);
    const double wait = waitSeconds(ctx, a);
    window.setName(std::nullopt);
    window.UseConfig(configId);
    if (!keep) window.Reset();
    window.WaitConfig(inputWait, wait);
    writeContent(ctx, window, a, configId);
}

void dialog(CommandContext& ctx, vm::Machine& m) {
    kova::Dialog& window = windowOf(ctx);
    const Args a(m, "대화");
    const std::string speaker = a.raw("이름", "").toText();
    const bool keep = a.yes("유지");
    const std::string configId = configFor(ctx, window, m, a.text("대사창", "대화"));
    const bool inputWait = a.yes("입력대기", true);
    const double wait = waitSeconds(ctx, a);
    window.setName(speaker.empty() ? std::nullopt : std::optional<std::string>(speaker));
    if (!keep) window.Reset();
    window.UseConfig(configId);
    window.WaitConfig(inputWait, wait);
    writeContent(ctx, window, a, configId);
}

void clickWait(CommandContext& ctx, vm::Machine& m) {
    const double wait = waitSeconds(ctx, Args(m, "클릭대기"));
    const vm::ThreadRef thread = m.currentRef();
    m.stop();
    kova::Api& api = ctx.api;
    // A wait before this one goes with its node and its delay: its timer would end this one.
    if (auto old = api.FindNode(kClickWaitCatcher)) api.DetachDisplay(old, true);
    api.StopTimer(kClickWaitTimer);
    auto node = kova::Node::create(api, kClickWaitCatcher);
    node->setContentSize(kWaitSize, kWaitSize);
    node->touchPriority = CLICK_WAIT_PRIORITY;
    node->callstack = thread.index;
    node->onTouchUp = resumeThreadHandler(ctx);
    node->touchKinds.up = kResumeThread;
    ctx.state.clickWait = LibraryState::ClickWait{node, thread};
    api.AttachDisplay(node);
    api.touchManager().registNode(node);
    if (!(wait > 0)) return;
    nlohmann::json data = {{"endtime", 0.0}, {"waitsec", wait}, {"callstack", thread.index}};
    auto tick = [&ctx](kova::Timer& timer, double elapsed) {
        const double endtime = timer.userdata.value("endtime", 0.0) + elapsed;
        timer.userdata["endtime"] = endtime;
        if (endtime > timer.userdata.value("waitsec", 0.0)) endClickWait(ctx, nullptr);
    };
    kova::Timer::create(api, std::string(kClickWaitTimer), 0.0, std::move(tick), true, std::nullopt, std::move(data))
        ->run();
}

}  // namespace

void endClickWait(CommandContext& ctx, kova::Node* tapped) {
    kova::Api& api = ctx.api;
    vm::ThreadRef thread;
    auto& waiting = ctx.state.clickWait;
    auto registered = api.FindNode(kClickWaitCatcher);
    if (waiting && (!tapped || waiting->node.lock().get() == tapped)) {
        thread = waiting->thread;
        if (auto node = waiting->node.lock(); node && node == registered) api.DetachDisplay(node, true);
        waiting.reset();
    } else if (tapped && registered.get() == tapped) {
        // A node a load put back: it names a thread of the loaded state by its index.
        if (tapped->callstack) thread = ctx.vm.refOf(static_cast<int>(*tapped->callstack));
        api.DetachDisplay(registered, true);
    } else {
        return;  // ended already, or replaced by a later wait
    }
    api.StopTimer(kClickWaitTimer);
    if (thread.valid()) ctx.vm.resume(thread);
}

kova::TouchCallback resumeThreadHandler(CommandContext& ctx) {
    return [&ctx](std::optional<engine::Vec2>, kova::Node& node) { endClickWait(ctx, &node); };
}

void fireCatcher(kova::Api& api, const char* id) {
    auto node = api.FindNode(id);
    if (!node || !node->onTouchUp) return;
    auto onTouchUp = node->onTouchUp;
    onTouchUp(std::nullopt, *node);
}

void registerDialogueCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    handlers.set("HBX_MONOLOG", [&ctx](vm::Machine& m) { monolog(ctx, m); });
    handlers.set("HBX_DIALOG", [&ctx](vm::Machine& m) { dialog(ctx, m); });
    handlers.set("HBX_REMOVEDIALOG", [&ctx](vm::Machine&) { windowOf(ctx).Reset(); });
    handlers.set("HBX_CLICKWAIT", [&ctx](vm::Machine& m) { clickWait(ctx, m); });

    kova::HandlerKinds::Kind kind;
    kind.touch = [&ctx](const kova::HandlerDescriptor&) { return resumeThreadHandler(ctx); };
    ctx.api.handlerKinds().add(kResumeThread, std::move(kind));
}

}  // namespace commands
