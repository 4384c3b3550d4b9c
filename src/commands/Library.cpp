#include "commands/Library.h"

#include <cmath>
#include <utility>

#include "api/Api.h"
#include "api/Scene.h"
#include "api/UniformRandom.h"
#include "commands/Families.h"
#include "vm/Machine.h"

namespace commands {
namespace {

// Opens a project module that the file manifest may list under "module/<name>", saying nothing
// when it does not or when the module fails.
void openQuietly(vm::Machine& vm, const std::string& name) {
    if (!vm.hooks.lookupFile || !vm.hooks.lookupFile("module/" + name)) return;
    auto print = std::exchange(vm.hooks.print, [](const std::string&) {});
    vm.OpenHBX(name);
    vm.hooks.print = std::move(print);
}

nlohmann::json colour(double r, double g, double b, double a) { return nlohmann::json::array({r, g, b, a}); }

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

CommandLibrary::CommandLibrary(vm::Machine& vm, kova::Api& api, Services services)
    : services_(std::move(services)), ctx_(vm, api) {
    ctx_.writable = services_.writable;
    ctx_.SettingSave = services_.SettingSave;
    ctx_.exported = services_.exported;
    ctx_.dialog = services_.dialog;
    ctx_.backlog = services_.backlog;
    ctx_.sounds = services_.sounds;
    ctx_.gameTime = services_.gameTime;
    ctx_.contentVersion = services_.contentVersion;
    ctx_.messageBox = services_.messageBox;
    ctx_.runMainScene = services_.runMainScene;
    ctx_.initLibrary = [this] { init(); };
}

CommandLibrary::CommandLibrary(vm::Machine& vm, kova::Api& api) : CommandLibrary(vm, api, Services{}) {}

void CommandLibrary::load() {
    if (loaded_) return;
    loaded_ = true;
    kova::Api& api = ctx_.api;
    const auto seed = services_.seed.value_or(static_cast<std::uint64_t>(std::floor(api.wallClock())));
    api.uniform = kova::seededUniform(seed);
    ctx_.platform = currentPlatform();
    openQuietly(ctx_.vm, "Animation");
    registerCommandFamilies(ctx_.vm.handlers, ctx_);
}

void CommandLibrary::init() {
    kova::Api& api = ctx_.api;
    api.XVM = &ctx_.vm;
    for (const auto& [id, config] : defaultDialogConfigs(api.WIN_WIDTH, api.WIN_HEIGHT))
        if (services_.SetConfig) services_.SetConfig(id, config);
    if (services_.UseConfig) services_.UseConfig("대화");
    kova::Scene::create(api);
}

void registerCommandFamilies(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    registerDefaultArgCommands(handlers, ctx);
    registerFlowCommands(handlers, ctx);
    registerHookCommands(handlers, ctx);
    registerValueCommands(handlers, ctx);
    registerSaveCommands(handlers, ctx);
    registerSettingsCommands(handlers, ctx);
}

}  // namespace commands
