#pragma once
// Threads paused for an answer from outside the machine: web replies ("인터넷연결") and the device
// side ("확장파일다운로드"). Each wait holds a ThreadRef, so an answer for a thread that ended, or
// that a load replaced, finds no thread and resumes nothing.
//
// Saves: waitingThreads() gives the indices to store with a slot; once a load has restored those
// threads, resumeRestoredWaits() resumes each with the result 0. Nothing is sent again, and the
// answer to the old request is dropped. savedWaits, checkSavedWaits and attachSavedWaits are the
// same as a holder of the slot's waits: the stored form is the list of the waiting threads'
// positions in the slot's threads.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/SlotWaits.h"
#include "vm/Thread.h"
#include "vm/values/Value.h"

namespace vm {
class Machine;
}

namespace commands {

struct CommandContext;

// The thread the reference was taken from is still in the list, alive.
bool isLiveThread(const vm::Machine& vm, vm::ThreadRef ref);
// Sets the result (when there is one) and resumes the thread, if it is still the one that asked;
// false when the answer was dropped.
bool answerThread(vm::Machine& vm, vm::ThreadRef ref, const std::optional<vm::Value>& result);

// Indices of the live threads waiting for a web reply or the device side, in ascending order.
std::vector<int> waitingThreads(const CommandContext& ctx);
// After a load: each restored thread at those indices resumes with the result 0.
void resumeRestoredWaits(vm::Machine& vm, const std::vector<int>& restoredIndices);

// The positions (1-based, in the slot's threads) of the waiting threads; null when none waits.
// `positions` maps a thread index (1-based) to its position, -1 for a thread not saved.
nlohmann::json savedWaits(const CommandContext& ctx, const std::vector<int>& positions);
// Why a stored form cannot be attached (null and lists of positive whole numbers can).
std::optional<std::string> checkSavedWaits(const nlohmann::json& stored);
// After the load has made its threads: the threads restored at the stored positions resume with
// the result 0 at the next tick, from a one-shot with a system id (never saved itself).
void attachSavedWaits(CommandContext& ctx, const nlohmann::json& stored, const std::function<int(int position)>& restored);
inline constexpr const char* kSavedWaitsTimer = "KOVA_OutsideWaitsResume";

// The three above as the holder the slot's waits register under kOutsideWaits.
WaitHolder outsideWaitHolder(CommandContext& ctx);
inline constexpr const char* kOutsideWaits = "outside";

// The same stored form for any list of held threads: the positions of the live ones, null for none.
nlohmann::json threadPositions(const vm::Machine& vm, const std::vector<vm::ThreadRef>& refs, const ThreadPositions& positions);
// The restored threads at the stored positions (a checked form), in order; none for null.
std::vector<vm::ThreadRef> restoredRefs(const vm::Machine& vm, const nlohmann::json& stored, const RestoredThreads& restored);
// Resumes the threads at the next tick from a one-shot with the system id, setting the result first
// when there is one; threads that ended meanwhile are skipped.
void resumeAtNextTick(CommandContext& ctx, std::vector<vm::ThreadRef> refs, const std::string& timerId,
                      std::optional<vm::Value> result);

}  // namespace commands
