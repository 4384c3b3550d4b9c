/*
 * Turns the threads held by web and device waits into slot positions, and resumes their restored
 * counterparts after a load. Saving runs from waitingThreads through savedWaits to
 * threadPositions, which yields a JSON list or null. Loading runs checkSavedWaits first, then
 * attachSavedWaits, which maps positions to fresh references and hands them to a one-shot timer.
 * Resumption goes through answerThread, so a reference is tested again at the moment it is used.
 */
#include "commands/OutsideWaits.h"

#include <algorithm>

#include <cmath>

#include "api/Timer.h"
#include "commands/CommandContext.h"
#include "vm/Machine.h"

namespace commands {

bool isLiveThread(const vm::Machine& vm, vm::ThreadRef ref) {
    const auto& loops = vm.loops();
    // Indices are 1-based, so 0 and anything past the list must be turned away before the
    // subtraction below.
    if (ref.index < 1 || ref.index > static_cast<int>(loops.size())) return false;
    const auto& t = loops[ref.index - 1];
    // The serial tells the original thread from another one now at the same index.
    return t->serial == ref.serial && t->alive && !t->failed;
}

bool answerThread(vm::Machine& vm, vm::ThreadRef ref, const std::optional<vm::Value>& result) {
    if (!isLiveThread(vm, ref)) return false;
    // The value is set before the thread resumes, so it is there when the script goes on.
    if (result) vm.returnValueOnThread(*result, ref.index);
    vm.resume(ref);
    return true;
}

std::vector<int> waitingThreads(const CommandContext& ctx) {
    std::vector<int> out;
    auto add = [&](vm::ThreadRef ref) {
        // A thread may be both in webWaits and in deviceWait; its index is listed once.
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

nlohmann::json threadPositions(const vm::Machine& vm, const std::vector<vm::ThreadRef>& refs, const ThreadPositions& positions) {
    nlohmann::json out = nlohmann::json::array();
    // With positions {1, -1, 2} and live threads 2 and 3, thread 2 is unsaved and skipped, thread
    // 3 gives 2, and the result is [2].
    for (const auto& ref : refs)
        if (isLiveThread(vm, ref))
            if (const int p = positionOf(positions, ref.index); p >= 1) out.push_back(p);
    return out.empty() ? nlohmann::json() : out;
}

std::vector<vm::ThreadRef> restoredRefs(const vm::Machine& vm, const nlohmann::json& stored, const RestoredThreads& restored) {
    std::vector<vm::ThreadRef> refs;
    if (!stored.is_array()) return refs;
    for (const auto& p : stored) {
        // The cast relies on checkSavedWaits having passed: whole numbers from 1 to 1e6 fit an int
        // exactly.
        const int index = restored(static_cast<int>(p.get<double>()));
        if (index >= 1) refs.push_back(vm.refOf(index));
    }
    return refs;
}

void resumeAtNextTick(CommandContext& ctx, std::vector<vm::ThreadRef> refs, const std::string& timerId,
                      std::optional<vm::Value> result) {
    if (refs.empty()) return;
    // The references and result are moved into the closure because it runs after this call has
    // returned; the machine is held by reference and must outlive the timer.
    auto resume = [&vm = ctx.vm, refs = std::move(refs), result = std::move(result)](kova::Timer&, double) {
        for (const auto& ref : refs) answerThread(vm, ref, result);
    };
    kova::Timer::create(ctx.api, timerId, 0.0, std::move(resume), false)->run();
}

nlohmann::json savedWaits(const CommandContext& ctx, const std::vector<int>& positions) {
    std::vector<vm::ThreadRef> refs;
    for (int index : waitingThreads(ctx)) refs.push_back(ctx.vm.refOf(index));
    return threadPositions(ctx.vm, refs, positions);
}

std::optional<std::string> checkSavedWaits(const nlohmann::json& stored) {
    if (stored.is_null()) return std::nullopt;
    if (!stored.is_array()) return "the waits outside the machine are not a list";
    // The type test comes first because get<double> throws on a non-number. The negated
    // comparisons also reject NaN, and the floor test rejects fractions: 2.5 becomes 2 and
    // differs.
    for (const auto& p : stored)
        if (!p.is_number() || !(p.get<double>() >= 1) || !(p.get<double>() <= 1e6) || std::floor(p.get<double>()) != p.get<double>())
            return "a wait outside the machine names no thread position";
    return std::nullopt;
}

void attachSavedWaits(CommandContext& ctx, const nlohmann::json& stored, const std::function<int(int position)>& restored) {
    resumeAtNextTick(ctx, restoredRefs(ctx.vm, stored, restored), kSavedWaitsTimer, vm::Value(0.0));
}

WaitHolder outsideWaitHolder(CommandContext& ctx) {
    WaitHolder h;
    h.save = [&ctx](const ThreadPositions& positions) { return savedWaits(ctx, positions); };
    h.check = checkSavedWaits;
    // The closures keep a reference to ctx, so it must outlive the holder.
    h.attach = [&ctx](const nlohmann::json& stored, const RestoredThreads& restored) { attachSavedWaits(ctx, stored, restored); };
    return h;
}

}  // namespace commands
