/*
 * Sets up the command library in three stages that share one context. Construction fills in a
 * missing device bridge or browser and copies the services into the context; load seeds the random
 * source and registers the handlers once; init stores the text-window records and makes a new
 * scene, and may run many times. The context also carries init as initLibrary, so code that holds
 * only the context can run it again.
 */
#include "commands/Library.h"

#include <cmath>
#include <utility>

#include "api/Api.h"
#include "api/Scene.h"
#include "api/UniformRandom.h"
#include "commands/Families.h"
#include "commands/device/DeviceBridge.h"
#include "engine/platform/Browser.h"
#include "vm/Machine.h"

namespace commands {
namespace {

// Opens a project module that the file manifest may list under "module/<name>", saying nothing
// when it does not or when the module fails; a module already opened is not opened again.
void openQuietly(vm::Machine& vm, const std::string& name) {
    if (vm.macro(name)) return;
    // Without a lookupFile hook the module counts as not listed.
    if (!vm.hooks.lookupFile || !vm.hooks.lookupFile("module/" + name)) return;
    // The print hook is swapped for one that drops its text while the module opens, then put back,
    // so messages printed through it in between are not shown.
    auto print = std::exchange(vm.hooks.print, [](const std::string&) {});
    vm.OpenHBX(name);
    vm.hooks.print = std::move(print);
}

nlohmann::json colour(double r, double g, double b, double a) { return nlohmann::json::array({r, g, b, a}); }

// Positions and sizes follow the design size with a margin of 10. For 1280 x 720 the window has x
// 10, y 710 and width 1260; its height is 700, or 250 for talk, whose name box sits at y 450, 10
// less than 710 - 250.
nlohmann::json dialogRecord(int w, int h, bool talk) {
    nlohmann::json c = {
        {"x", 10},
        {"y", h - 10},
        {"width", w - 20},
        {"height", talk ? 250 : h - 20},
        {"background_color", colour(60, 60, 60, 122)},
        {"text_color", colour(255, 255, 255, 255)},
        {"text_rate", 0.02},
        {"keyName", 59},
        {"lineGap", 0},
        {"effect", ""},
        {"effectSec", 0.25},
        {"appearAnim", ""},
        {"disappearAnim", ""},
        {"cursor", {{"anim", ""}, {"width", 20}, {"height", 10}, {"color", colour(255, 255, 255, 255)}}},
    };
    if (talk) {
        c["text_anim"] = "";
        c["name"] = {
            {"text_align", "화면중앙"},
            {"text_size", 30},
            {"x", 10},
            {"y", h - 270},
            {"background_color", colour(60, 60, 60, 122)},
            {"text_color", colour(255, 255, 255, 255)},
        };
    }
    return c;
}

}  // namespace

std::vector<std::pair<std::string, nlohmann::json>> defaultDialogConfigs(int winWidth, int winHeight) {
    return {{"독백", dialogRecord(winWidth, winHeight, false)}, {"대화", dialogRecord(winWidth, winHeight, true)}};
}

// The defaults are stored in services_ before the copy, so services() and the context share the
// same bridge and browser.
CommandLibrary::CommandLibrary(vm::Machine& vm, kova::Api& api, Services services)
    : services_(std::move(services)), ctx_(vm, api) {
    if (!services_.device) services_.device = makeDesktopDeviceBridge();
    if (!services_.browser) services_.browser = engine::makeBrowser(true);
    applyServices(ctx_, services_);
    // The callback captures this, so it must not be called once the library is gone.
    ctx_.initLibrary = [this] { init(); };
}

// The seed, SetConfig and UseConfig are not handed over, since load and init read them from
// services_. The fallbacks for device and browser matter when this is called directly with
// services that lack them.
void CommandLibrary::applyServices(CommandContext& ctx, const Services& services) {
    ctx.writable = services.writable;
    ctx.SettingSave = services.SettingSave;
    ctx.exported = services.exported;
    ctx.dialog = services.dialog;
    ctx.backlog = services.backlog;
    ctx.sounds = services.sounds;
    ctx.gameTime = services.gameTime;
    ctx.device = services.device ? services.device : makeDesktopDeviceBridge();
    ctx.browser = services.browser ? services.browser : std::shared_ptr<engine::Browser>(engine::makeBrowser(true));
    ctx.webLimits = services.webLimits;
    ctx.interfaceLayers = services.interfaceLayers;
    ctx.imageCommand = services.imageCommand;
    ctx.fallbackDialogConfig = services.fallbackDialogConfig;
    ctx.title = services.title;
    ctx.messageBox = services.messageBox;
    ctx.contentVersion = services.contentVersion;
    ctx.runMainScene = services.runMainScene;
}

CommandLibrary::CommandLibrary(vm::Machine& vm, kova::Api& api) : CommandLibrary(vm, api, Services{}) {}

void CommandLibrary::load() {
    if (loaded_) return;
    // Set before the work starts, so a call made during the load returns at once.
    loaded_ = true;
    kova::Api& api = ctx_.api;
    // A given seed of 0 is used as it is. Otherwise a clock of 12.9 seeds with 12, and two starts
    // within the same second draw the same numbers.
    const auto seed = services_.seed.value_or(static_cast<std::uint64_t>(std::floor(api.wallClock())));
    api.uniform = kova::seededUniform(seed);
    ctx_.platform = currentPlatform();
    openQuietly(ctx_.vm, "Animation");
    registerCommandFamilies(ctx_.vm.handlers, ctx_);
}

void CommandLibrary::init() {
    kova::Api& api = ctx_.api;
    api.XVM = &ctx_.vm;
    // The records are stored before UseConfig below, so that "대화" is there to be selected.
    for (const auto& [id, config] : defaultDialogConfigs(api.WIN_WIDTH, api.WIN_HEIGHT))
        if (services_.SetConfig) services_.SetConfig(id, config);
    if (services_.UseConfig) services_.UseConfig("대화");
    kova::Scene::create(api);
    // The rest of the module state, such as the sheet cache, is kept across init; resetState is
    // what clears it.
    ctx_.state.deviceWait.reset();
}

// The order matters if two families ever register the same name, because the later registration
// wins.
void registerCommandFamilies(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    registerDefaultArgCommands(handlers, ctx);
    registerImageCommands(handlers, ctx);
    registerTextCommands(handlers, ctx);
    registerNodeCommands(handlers, ctx);
    registerVideoCommands(handlers, ctx);
    registerTouchCommands(handlers, ctx);
    registerSliderCommands(handlers, ctx);
    registerInputFieldCommands(handlers, ctx);
    registerAnimationCommands(handlers, ctx);
    registerFilterCommands(handlers, ctx);
    registerTransitionCommands(handlers, ctx);
    registerFlowCommands(handlers, ctx);
    registerHookCommands(handlers, ctx);
    registerValueCommands(handlers, ctx);
    registerSoundCommands(handlers, ctx);
    registerDeviceCommands(handlers, ctx);
    registerWebCommands(handlers, ctx);
    registerDialogueCommands(handlers, ctx);
    registerDialogConfigCommands(handlers, ctx);
    registerReadingCommands(handlers, ctx);
    registerSaveCommands(handlers, ctx);
    registerSettingsCommands(handlers, ctx);
}

}  // namespace commands
