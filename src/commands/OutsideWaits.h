#pragma once
// Threads paused for an answer from outside the machine: web replies ("인터넷연결") and the device
// side ("확장파일다운로드"). Each wait holds a ThreadRef, so an answer for a thread that ended, or
// that a load replaced, finds no thread and resumes nothing.
//
// Saves: waitingThreads() gives the indices to store with a slot; once a load has restored those
// threads, resumeRestoredWaits() resumes each with the result 0. Nothing is sent again, and the
// answer to the old request is dropped.
#include <optional>
#include <vector>

#include "vm/Thread.h"
#include "vm/Value.h"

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

}  // namespace commands
