// Flow and timers: "멈춤" parks the calling thread, "대기" sleeps it, "북마크이동" sends it to a label,
// "타이머" starts the named macro in a new thread at every firing of a repeating timer, "타이머종료"
// stops a timer by id.
//
// A script timer keeps its macro in its user data {"call": macro} and its callback is the stored
// kind timerMacro, so a save can keep it and a load build it again. A firing allocates nothing
// beyond the thread it starts.
#include <cmath>

#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/Timer.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/Families.h"
#include "native/JsonText.h"
#include "vm/Machine.h"
#include "vm/TryCatch.h"

namespace commands {
namespace {

constexpr const char* kTimerMacro = "timerMacro";
constexpr const char* kElapsed = "타이머.시간차";

// The macro name of a script timer's user data, or null; `scratch` holds a name stored in its
// encoded form.
const std::string* macroOf(const nlohmann::json& userdata, std::string& scratch) {
    auto it = userdata.find("call");
    if (it == userdata.end()) return nullptr;
    if (it->is_string()) return &it->get_ref<const std::string&>();
    auto s = native::scalarFromJson(*it);
    if (!s || s->kind != native::JsonScalar::Kind::Text) return nullptr;
    scratch = std::move(s->text);
    return &scratch;
}

// One firing, outside every script thread: failures are printed here and go no further.
void fireTimerMacro(CommandContext& ctx, kova::Timer& timer, double elapsed) {
    vm::Machine& vm = ctx.vm;
    vm::Try(
        [&] {
            vm.assign(kElapsed, elapsed);
            std::string scratch;
            const std::string* macro = macroOf(timer.userdata, scratch);
            if (!macro) throw vm::ScriptError("the timer names no macro to start");
            vm.call(*macro);
        },
        vm::Catch([&](const std::string& message) { vm.print("타이머 " + timer.id.value_or("") + ": " + message); }));
}

kova::Timer::Function timerMacro(CommandContext& ctx) {
    return [&ctx](kova::Timer& timer, double elapsed) { fireTimerMacro(ctx, timer, elapsed); };
}

void startTimer(CommandContext& ctx, const Args& a) {
    const std::string id = a.text("아이디");
    // A 시간 that is no number counts as the default second.
    double seconds = a.numberOr("시간", "1", 1);
    if (std::isnan(seconds)) seconds = 1;
    std::optional<double> count = numberOf(a.raw("횟수", "0"));
    if (count == 0.0) count.reset();
    nlohmann::json userdata = nlohmann::json::object();
    if (vm::Value macro = a.raw("매크로"); !macro.isNil()) userdata["call"] = native::textToJson(macro.toText());
    auto timer = kova::Timer::create(ctx.api, id, seconds, timerMacro(ctx), true, count, std::move(userdata));
    timer->kind = kTimerMacro;
    timer->run();
}

}  // namespace

void registerFlowCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    handlers.set("HBX_STOP", [](vm::Machine& m) {
        m._return();
        m.stop();
    });
    handlers.set("HBX_WAIT", [](vm::Machine& m) { m.sleep(Args(m, "대기").number("시간", 0)); });
    handlers.set("HBX_GOTOBOOKMARK", [](vm::Machine& m) {
        const std::string label = Args(m, "북마크이동").text("북마크");
        m._return();
        m.GotoBookmark(label);
    });
    handlers.set("HBX_TIMER", [&ctx](vm::Machine& m) { startTimer(ctx, Args(m, "타이머")); });
    handlers.set("HBX_TIMER_EXIT", [&ctx](vm::Machine& m) { ctx.api.StopTimer(Args(m, "타이머종료").text("아이디")); });

    kova::HandlerKinds::Kind kind;
    kind.timer = [&ctx](const kova::HandlerDescriptor&) { return timerMacro(ctx); };
    ctx.api.handlerKinds().add(kTimerMacro, std::move(kind));
}

}  // namespace commands
