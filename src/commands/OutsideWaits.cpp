#include "commands/OutsideWaits.h"

#include <algorithm>

#include <cmath>

#include "api/Timer.h"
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

namespace commands {

nlohmann::json savedWaits(const CommandContext& ctx, const std::vector<int>& positions) {
    nlohmann::json out = nlohmann::json::array();
    for (int index : waitingThreads(ctx))
        if (index <= static_cast<int>(positions.size()) && positions[index - 1] >= 1) out.push_back(positions[index - 1]);
    return out.empty() ? nlohmann::json() : out;
}

std::optional<std::string> checkSavedWaits(const nlohmann::json& stored) {
    if (stored.is_null()) return std::nullopt;
    if (!stored.is_array()) return "the waits outside the machine are not a list";
    for (const auto& p : stored)
        if (!p.is_number() || !(p.get<double>() >= 1) || std::floor(p.get<double>()) != p.get<double>())
            return "a wait outside the machine names no thread position";
    return std::nullopt;
}

void attachSavedWaits(CommandContext& ctx, const nlohmann::json& stored, const std::function<int(int position)>& restored) {
    if (!stored.is_array()) return;
    std::vector<vm::ThreadRef> refs;
    for (const auto& p : stored) {
        const int index = restored(static_cast<int>(p.get<double>()));
        if (index >= 1) refs.push_back(ctx.vm.refOf(index));
    }
    if (refs.empty()) return;
    auto resume = [&vm = ctx.vm, refs](kova::Timer&, double) {
        for (const auto& ref : refs) answerThread(vm, ref, vm::Value(0.0));
    };
    kova::Timer::create(ctx.api, std::string(kSavedWaitsTimer), 0.0, std::move(resume), false)->run();
}

}  // namespace commands
