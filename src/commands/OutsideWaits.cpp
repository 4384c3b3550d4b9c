#include "commands/OutsideWaits.h"

#include <algorithm>

#include "commands/CommandContext.h"
#include "vm/Machine.h"

namespace commands {

bool isLiveThread(const vm::Machine& vm, vm::ThreadRef ref) {
    const auto& loops = vm.loops();
    if (ref.index < 1 || ref.index > static_cast<int>(loops.size())) return false;
    const auto& t = loops[ref.index - 1];
    return t->serial == ref.serial && t->alive && !t->failed;
}

bool answerThread(vm::Machine& vm, vm::ThreadRef ref, const std::optional<vm::Value>& result) {
    if (!isLiveThread(vm, ref)) return false;
    if (result) vm.returnValueOnThread(*result, ref.index);
    vm.resume(ref);
    return true;
}

std::vector<int> waitingThreads(const CommandContext& ctx) {
    std::vector<int> out;
    auto add = [&](vm::ThreadRef ref) {
        if (isLiveThread(ctx.vm, ref) && std::find(out.begin(), out.end(), ref.index) == out.end()) out.push_back(ref.index);
    };
    for (const auto& ref : ctx.state.webWaits) add(ref);
    if (ctx.state.deviceWait) add(*ctx.state.deviceWait);
    std::sort(out.begin(), out.end());
    return out;
}

void resumeRestoredWaits(vm::Machine& vm, const std::vector<int>& restoredIndices) {
    for (int index : restoredIndices) answerThread(vm, vm.refOf(index), vm::Value(0.0));
}

}  // namespace commands
