#include "boot/PlayerCommandLibrary.h"

#include "api/Api.h"
#include "engine/media/Scheduler.h"
#include "vm/Machine.h"
#include "vmrun/TestHandlers.h"

namespace boot {

namespace {

class TrialCommandLibrary : public CommandLibrary {
public:
    std::string name() const override { return "trial commands"; }

    void load(LibraryContext& context) override {
        context.machine.print("command library: none in this build; the trial commands stand in");
        registerTestCommands(context.machine.handlers, clock_);
        // HBX_WAIT_UNTIL: threads wake at the first frame whose game time reaches theirs.
        vm::Machine& machine = context.machine;
        context.api.scheduler().schedule([this, &machine, now = context.gameTime](float) {
            clock_.now = now();
            wakeDueThreads(machine, clock_);
        });
    }
    void init(LibraryContext&) override {}

private:
    DriverClock clock_;
};

}  // namespace

std::unique_ptr<CommandLibrary> makeTrialCommandLibrary() { return std::make_unique<TrialCommandLibrary>(); }

}  // namespace boot
