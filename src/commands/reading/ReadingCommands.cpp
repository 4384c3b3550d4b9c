// Reading flow and the backlog: advancing the current line from a script, the held-Ctrl skip
// permission, fast skip, auto-read, hiding and showing the text window, and the backlog's display
// and settings. None of them pauses its thread; most fire the two click catchers as if tapped.
//
// Fast skip is the timer "KOVA_FastSkip" (interval 0, user data `dt`): once more than 0.075 s have
// gathered it advances and starts counting again from 0, so advances come at least 0.075 s apart,
// on whole frames.
#include <optional>

#include "api/Api.h"
#include "api/Timer.h"
#include "api/input/SceneInput.h"
#include "api/nodes/Node.h"
#include "api/textwindow/Backlog.h"
#include "api/textwindow/Dialog.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/ContextParts.h"
#include "commands/Families.h"
#include "commands/reading/ClickWait.h"
#include "commands/reading/ReadingFlow.h"
#include "vm/Machine.h"
#include "vm/values/TextUtils.h"

namespace commands {
namespace {

constexpr const char* kFastSkipTimer = "KOVA_FastSkip";
constexpr const char* kClickWaitTimer = "KOVA_ClickWait_Update";
constexpr double kFastSkipGap = 0.075;
constexpr double kMinAutoread = 0.1;

void advance(kova::Api& api) {
    fireCatcher(api, kDialogCatcher);
    fireCatcher(api, kClickWaitCatcher);
}

void startFastSkip(kova::Api& api) {
    auto tick = [&api](kova::Timer& timer, double elapsed) {
        const double dt = timer.userdata.value("dt", 0.0) + elapsed;
        timer.userdata["dt"] = dt;
        if (dt <= kFastSkipGap) return;
        auto keep = timer.shared_from_this();
        advance(api);
        timer.userdata["dt"] = 0.0;
    };
    kova::Timer::create(api, std::string(kFastSkipTimer), 0.0, std::move(tick), true, std::nullopt, {{"dt", 0.0}})
        ->run();
}

// The auto-advance delay of the typing timer, when it runs.
void setTypingWait(kova::Api& api, double seconds) {
    if (auto typing = api.FindTimer(kova::Dialog::kTypingTimerId)) typing->userdata["waitsec"] = seconds;
}


void stopAutoread(CommandContext& ctx) {
    kova::Dialog& window = windowOf(ctx);
    ctx.api.StopTimer(kClickWaitTimer);
    window.WaitConfig(true, 0);
    if (ctx.api.FindNode(kDialogCatcher)) setTypingWait(ctx.api, 0);
    ctx.api.AutoreadSpeed.reset();
}

void showWindow(CommandContext& ctx, bool visible) {
    kova::Dialog& window = windowOf(ctx);
    for (const auto& node : {window.background, window.nameWindow})
        if (node) node->setVisible(visible);
}

void showBacklog(CommandContext& ctx, vm::Machine& m) {
    kova::Backlog& backlog = backlogOf(ctx);
    const Args a(m, "백로그");
    backlog.show(a.numberOr("x", "200", 200), a.numberOr("y", "600", 600), a.numberOr("너비", "400", 400));
}

// Every argument is read and checked before the settings change, so a failing one leaves them as
// they were.
void backlogSetting(CommandContext& ctx, vm::Machine& m) {
    kova::Backlog& backlog = backlogOf(ctx);
    const Args a(m, "백로그설정");
    kova::BacklogConfig config = backlog.config();
    auto number = [&a](const char* arg, double& field) {
        if (auto n = numberOf(a.raw(arg))) field = *n;
    };
    number("줄간격", config.lineMargin);
    number("폰트크기", config.fontSize);
    if (vm::Value font = a.raw("폰트"); !font.isNil()) config.fontName = font.toText();
    if (vm::Value colour = a.raw("폰트색상"); !colour.isNil()) {
        if (!colour.isText()) throw vm::ScriptError("폰트색상 is no text of three numbers: the backlog settings stay");
        const auto parts = vm::explode(colour.text(), ",");
        for (std::size_t i = 0; i < config.fontColor.size() && i < parts.size(); ++i)
            config.fontColor[i] = vm::parseNumericText(parts[i]).value_or(255);  // absent: the backlog's 255
    }
    number("로그갯수", config.logLimit);
    number("이름위치", config.namePos);
    backlog.setConfig(config);
}

}  // namespace

void stopFastSkip(kova::Api& api) { api.StopTimer(kFastSkipTimer); }

void startAutoread(CommandContext& ctx, double delay, bool tapLine) {
    kova::Dialog& window = windowOf(ctx);
    if (delay < kMinAutoread) delay = kMinAutoread;
    ctx.api.AutoreadSpeed = delay;
    if (tapLine) fireCatcher(ctx.api, kClickWaitCatcher);
    window.WaitConfig(true, delay);
    if (ctx.api.FindNode(kDialogCatcher)) {
        if (tapLine) {
            fireCatcher(ctx.api, kDialogCatcher);
        } else if (auto typing = ctx.api.FindTimer(kova::Dialog::kTypingTimerId)) {
            typing->userdata["endtime"] = 0.0;
        }
        setTypingWait(ctx.api, delay);
    }
}

void registerReadingCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    kova::Api& api = ctx.api;
    handlers.set("HBX_SKIP_DIALOG", [&api](vm::Machine&) { advance(api); });
    handlers.set("HBX_SWITCH_SKIP_ALLOW", [&api](vm::Machine& m) {
        api.SkipAllowStatus = Args(m, "빨리감기").yes("허용", true);
        if (!api.SkipAllowStatus) api.StopTimer(kova::SceneInput::kCtrlSkipTimer);
    });
    handlers.set("HBX_START_FASTSKIP", [&api](vm::Machine&) { startFastSkip(api); });
    handlers.set("HBX_STOP_FASTSKIP", [&api](vm::Machine&) { stopFastSkip(api); });
    handlers.set("HBX_START_AUTOREAD", [&ctx](vm::Machine& m) {
        const Args a(m, "자동읽기시작");
        startAutoread(ctx, a.numberOr("대기시간", 1.0, 1), a.yes("넘김", true));
    });
    handlers.set("HBX_STOP_AUTOREAD", [&ctx](vm::Machine&) { stopAutoread(ctx); });
    handlers.set("HBX_HIDE_DIALOG", [&ctx](vm::Machine&) { showWindow(ctx, false); });
    handlers.set("HBX_SHOW_DIALOG", [&ctx](vm::Machine&) { showWindow(ctx, true); });
    handlers.set("HBX_BACKLOG", [&ctx](vm::Machine& m) { showBacklog(ctx, m); });
    handlers.set("HBX_BACKLOG_SETTING", [&ctx](vm::Machine& m) { backlogSetting(ctx, m); });
    handlers.set("HBX_BACKLOG_HIDE", [&ctx](vm::Machine&) { backlogOf(ctx).hide(); });
    handlers.set("HBX_BACKLOG_CLEAR", [&ctx](vm::Machine&) { backlogOf(ctx).clear(); });
}

}  // namespace commands
