#include "boot/PlayerCommands.h"

#include <utility>

#include "boot/PlayerGlobals.h"
#include "commands/Library.h"
#include "vm/Machine.h"
#include "vm/PersistentVariables.h"

namespace boot {

namespace {

class PlayerCommands : public CommandLibrary {
public:
    std::string name() const override { return "commands"; }

    void load(LibraryContext& context) override {
        commands::CommandLibrary::Services services;
        services.writable = context.writable;
        services.exported = context.globals.IS_RELEASE;
        services.SettingSave = [&persistent = context.persistent](const std::string& key, const nlohmann::json& value) {
            return persistent.SettingSave(key, value);
        };
        services.seed = context.seed;
        // SetConfig and UseConfig stay empty until the text window keeps configurations.
        library_ = std::make_unique<commands::CommandLibrary>(context.machine, context.api, std::move(services));
        trial_->load(context);
        // The hook family installs its own trigger builder; the player's hook stays, and asks here.
        auto playerHook = context.machine.hooks.makeTriggerAction;
        library_->load();
        makeTrigger_ = std::exchange(context.machine.hooks.makeTriggerAction, std::move(playerHook));
    }

    void init(LibraryContext& context) override {
        trial_->init(context);
        library_->init();
    }

    std::optional<vm::TriggerAction> makeTriggerAction(const nlohmann::json& stored) override {
        if (!makeTrigger_) return std::nullopt;
        return makeTrigger_(stored);
    }

private:
    std::unique_ptr<CommandLibrary> trial_ = makeTrialCommandLibrary(false);
    std::unique_ptr<commands::CommandLibrary> library_;
    decltype(vm::Machine::Hooks::makeTriggerAction) makeTrigger_;
};

}  // namespace

std::unique_ptr<CommandLibrary> makePlayerCommands() { return std::make_unique<PlayerCommands>(); }

}  // namespace boot
