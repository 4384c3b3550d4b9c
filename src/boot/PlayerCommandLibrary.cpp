#include "boot/PlayerCommandLibrary.h"

#include "api/Api.h"
#include "engine/media/Scheduler.h"
#include "vm/Machine.h"
#include "vmrun/TestHandlers.h"

namespace boot {

namespace {

class TrialCommandLibrary : public CommandLibrary {
public:
    explicit TrialCommandLibrary(bool announce) : announce_(announce) {}
    std::string name() const override { return "trial commands"; }

    void load(LibraryContext& context) override {
        if (announce_) context.machine.print("command library: none in this build; the trial commands stand in");
        registerTestCommands(context.machine.handlers, clock_);
        // HBX_WAIT_UNTIL: threads wake at the first frame whose game time reaches theirs.
        vm::Machine& machine = context.machine;
        // The time function is copied into the callback, while the machine is held by reference.
        context.api.scheduler().schedule([this, &machine, now = context.gameTime](float) {
            // Updated before the wake-up, which compares against this clock; the other order would
            // wake threads a frame late.
            clock_.now = now();
            wakeDueThreads(machine, clock_);
        });
    }
    void init(LibraryContext&) override {}

private:
    bool announce_;
    DriverClock clock_;
};

}  // namespace

std::unique_ptr<CommandLibrary> makeTrialCommandLibrary(bool announce) {
    return std::make_unique<TrialCommandLibrary>(announce);
}

}  // namespace boot
