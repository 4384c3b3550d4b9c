/*
 * Runs the jump to a label inside vm::Try, so that a failure ends as one printed line.
 */
#include "commands/display/LabelTaps.h"

#include "vm/Machine.h"
#include "vm/TryCatch.h"

namespace commands {

void startThreadAtLabel(vm::Machine& vm, const std::string& who, const std::string& label) {
    vm::Try([&] { vm.GotoBookmarkNewCall(label); },
            vm::Catch([&](const std::string& message) { vm.print(who + ": " + message); }));
}

}  // namespace commands
