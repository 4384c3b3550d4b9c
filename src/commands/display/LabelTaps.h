#pragma once
// Taps that start a new script thread at a label: the label lives in the node's `connect`, so the
// callback keeps nothing of its own and a save stores it by kind.
#include <string>

namespace vm {
class Machine;
}

namespace commands {

// Starts a new thread at the label (GotoBookmarkNewCall); a failure is printed as "<who>: <message>"
// and goes no further.
void startThreadAtLabel(vm::Machine& vm, const std::string& who, const std::string& label);

}  // namespace commands
