#include "lib/TitleRun.h"

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "commands/CommandContext.h"
#include "commands/reading/ReadingFlow.h"
#include "vm/Machine.h"

namespace kovalib {
namespace {

// Parked for good: paused without a sleep, in the given body at the instruction after a "멈춤". The
// body is known by its code: the start-up runs the title under its module path, the story under
// its logical name.
bool parkedIn(const vm::ScriptThread& t, const vm::MacroCode* body) {
    if (!t.alive || t.running || t.executing || t.failed || t.sleep > 0 || t.frames.empty()) return false;
    const vm::Frame& f = t.frames.back();
    if (f.code.get() != body || f.phase != vm::Frame::Phase::Stepping || f.index < 2) return false;
    const auto previous = static_cast<size_t>(f.index) - 2;
    if (previous >= f.code->code.size()) return false;
    const vm::Instruction& ins = f.code->code[previous];
    return ins.kind == vm::kCall && !ins.pre.empty() && ins.pre.back().macro == "멈춤";
}

void endParkedTitleThreads(vm::Machine& vm) {
    // The title's frame is the innermost one below the "스크립트" that opens the library.
    const vm::ScriptThread* opener = vm.executing();
    if (!opener) return;
    auto frame = opener->frames.rbegin();
    while (frame != opener->frames.rend() && frame->macro == vm::kScriptMacro) ++frame;
    if (frame == opener->frames.rend() || !frame->code) return;
    const vm::MacroCode* title = frame->code.get();
    std::vector<std::shared_ptr<vm::ScriptThread>> parked;
    for (const auto& t : vm.loops())
        if (t.get() != opener && parkedIn(*t, title)) parked.push_back(t);
    for (const auto& t : parked) {
        t->frames.clear();
        vm.removeLoop(t);
    }
}

// The gallery's unlock goes to "UserDefault.data" as it is set, not with the next periodic flush, so
// quitting during the credits keeps it.
struct UnlockWrittenAtOnce {
    std::function<void(const std::string&, const vm::Value&)> save;
    vm::Machine* vm;
    void operator()(const std::string& name, const vm::Value& value) const {
        save(name, value);
        if (name == kUnlockVariable && vm->hooks.VarFlush) vm->hooks.VarFlush();
    }
};

void writeUnlockAtOnce(vm::Machine& vm) {
    auto& save = vm.hooks.VarSave;
    if (!save || save.target_type() == typeid(UnlockWrittenAtOnce)) return;
    save = UnlockWrittenAtOnce{std::move(save), &vm};
}

}  // namespace

void startTitleRun(commands::CommandContext& ctx) {
    vm::Machine& vm = ctx.vm;
    commands::stopFastSkip(ctx.api);
    vm.assign("$skipping", vm::Value(0.0));
    endParkedTitleThreads(vm);
    writeUnlockAtOnce(vm);
    if (ctx.dialog && vm.vars().get("$오토여부") == vm::Value(1.0)) {
        const double automode = vm.vars().get("$automode").toNumber().value_or(0);
        commands::startAutoread(ctx, automode * 2 / 100);
    }
}

}  // namespace kovalib
