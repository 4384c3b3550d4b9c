#pragma once
// What running a thread up to its next pause came to.
namespace vm {

enum class RunResult {
    Suspended,  // paused at a wait; a resume goes on from there
    Ended,      // its frames ran out and it left the thread list
    Failed,     // failed outside a protected body: printed, kept in the list, never continued
};

}  // namespace vm
