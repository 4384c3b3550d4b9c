/*
 * Connects the engine's command library, and the replacements opened over it, to the player's
 * library interface. load packs the start-up's context into one bundle of services, builds the
 * engine library from it and loads it; init starts that library, so load has to run first.
 * openLibrary makes a replacement on demand from the loaded library. While they run, load and
 * openLibrary let the libraries write to the machine's trigger hook; afterwards they take the
 * builder out, put the player's hook back, and makeTriggerAction answers through the builder kept.
 */
#include "boot/PlayerCommands.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <variant>

#include "api/textwindow/Dialog.h"
#include "api/textwindow/DialogConfig.h"
#include "boot/PlayerGlobals.h"
#include "boot/PlayerTextWindow.h"
#include "commands/Library.h"
#include "commands/Replacement.h"
#include "commands/device/DeviceBridge.h"
#include "engine/platform/Browser.h"
#include "lib/KovaLib.h"
#include "vm/Machine.h"
#include "vm/PersistentVariables.h"

namespace boot {

namespace {

// The platform's browser, and the addresses it took told to the player.
class ReportingBrowser final : public engine::Browser {
public:
    ReportingBrowser(std::unique_ptr<engine::Browser> inner, std::function<void(const std::string&)> opened)
        : inner_(std::move(inner)), opened_(std::move(opened)) {}
    // The callback hears only of addresses the inner browser took; a refused one returns false
    // with no report.
    bool open(const std::string& url) override {
        if (!inner_->open(url)) return false;
        opened_(url);
        return true;
    }

private:
    std::unique_ptr<engine::Browser> inner_;
    std::function<void(const std::string&)> opened_;
};

class PlayerCommands : public CommandLibrary {
public:
    std::string name() const override { return "commands"; }

    void load(LibraryContext& context) override {
        commands::CommandLibrary::Services services;
        services.writable = context.writable;
        services.exported = context.globals.IS_RELEASE;
        // Captured by reference, so the persistent variables have to outlive the library that
        // receives this callback.
        services.SettingSave = [&persistent = context.persistent](const std::string& key, const nlohmann::json& value) {
            return persistent.SettingSave(key, value);
        };
        services.seed = context.seed;
        services.device = commands::makeDesktopDeviceBridge();
        std::unique_ptr<engine::Browser> browser = engine::makeBrowser(context.headless);
        // The wrapper goes in only when the context listens for addresses, which
        // Player::loadCommandLibrary arranges for headless runs.
        if (context.browserOpened)
            services.browser = std::make_shared<ReportingBrowser>(std::move(browser), context.browserOpened);
        else
            services.browser = std::move(browser);
        services.gameTime = context.gameTime;
        services.title = context.globals.PROJ_TITLE;
        services.messageBox = context.messageBox;
        services.backlog = &context.backlog;
        services.sounds = &context.sounds;
        services.contentVersion = commands::SlotVersion(context.contentVersion);
        services.runMainScene = context.runMainScene;
        // A text window without a dialog leaves the dialog service and both config callbacks
        // unset.
        if (kova::Dialog* dialog = context.textWindow.dialog()) {
            services.dialog = dialog;
            services.SetConfig = [dialog, &vm = context.machine](const std::string& id, const nlohmann::json& record) {
                auto config = kova::DialogConfig::fromJson(record);
                // A record that does not parse is printed with its id and dropped before it
                // reaches the dialog.
                if (auto* err = std::get_if<std::string>(&config)) {
                    vm.print("text window record " + id + ": " + *err);
                    return;
                }
                dialog->SetConfig(id, std::make_shared<kova::DialogConfig>(std::get<kova::DialogConfig>(std::move(config))));
            };
            services.UseConfig = [dialog](const std::string& id) { dialog->UseConfig(id); };
        }
        library_ = std::make_unique<commands::CommandLibrary>(context.machine, context.api, std::move(services));
        // The hook family installs its own trigger builder; the player's hook stays, and asks here.
        auto playerHook = context.machine.hooks.makeTriggerAction;
        library_->load();
        // The exchange keeps the builder found in the hook and restores the player's own in one
        // step, so triggers go on passing through Player.
        makeTrigger_ = std::exchange(context.machine.hooks.makeTriggerAction, std::move(playerHook));
    }

    void init(LibraryContext&) override {
        library_->init();
    }

    // The game's library takes over at its first open; every open runs its initialisation.
    void openLibrary(LibraryContext& context, const std::string& library, bool first) override {
        auto factory = replacements_.find(library);
        // An undeclared name, or an open before load, is printed and changes nothing; the check
        // stands before opened_ is touched, so no empty entry stays behind.
        if (factory == replacements_.end() || !library_) {
            context.machine.print("module declares the library " + library + ", which this player does not have");
            return;
        }
        // The first lookup makes an empty slot and the factory fills it; later opens of the same
        // library reuse that object.
        auto& replacement = opened_[library];
        if (!replacement) replacement = factory->second(*library_);
        auto playerHook = context.machine.hooks.makeTriggerAction;
        replacement->open(first);
        // The replacement's hook family installed its trigger builder; the player's hook stays.
        auto installed = std::exchange(context.machine.hooks.makeTriggerAction, std::move(playerHook));
        // On a later open the builder taken out of the hook is dropped, and the one kept before
        // goes on serving.
        if (first && installed) makeTrigger_ = std::move(installed);
    }

    // Before load there is no builder, and the answer is nullopt.
    std::optional<vm::TriggerAction> makeTriggerAction(const nlohmann::json& stored) override {
        if (!makeTrigger_) return std::nullopt;
        return makeTrigger_(stored);
    }

private:
    std::unique_ptr<commands::CommandLibrary> library_;
    // The replacement libraries built into the player, by the name their module declares.
    std::map<std::string, commands::ReplacementFactory> replacements_{{kovalib::kLibraryName, kovalib::makeKovaLib}};
    // Declared after library_ and so destroyed before it, since each replacement was made from
    // *library_.
    std::map<std::string, std::unique_ptr<commands::ReplacementLibrary>> opened_;
    decltype(vm::Machine::Hooks::makeTriggerAction) makeTrigger_;
};

}  // namespace

std::unique_ptr<CommandLibrary> makePlayerCommands() { return std::make_unique<PlayerCommands>(); }

}  // namespace boot
