/*
 * Turns the optional parts of a context into references at the moment of use, so a handler needs
 * no null check of its own and a missing part ends its command with a vm::ScriptError.
 */
#include "commands/ContextParts.h"

#include "api/Api.h"
#include "vm/values/Value.h"

namespace commands {

kova::Dialog& windowOf(CommandContext& ctx) {
    if (!ctx.dialog) throw vm::ScriptError("there is no text window");
    return *ctx.dialog;
}

kova::Backlog& backlogOf(CommandContext& ctx) {
    if (!ctx.backlog) throw vm::ScriptError("there is no backlog");
    return *ctx.backlog;
}

kova::SoundRegistry& soundsOf(CommandContext& ctx) {
    if (!ctx.sounds) throw vm::ScriptError("there is no sound registry");
    return *ctx.sounds;
}

// Asked of the Api at each call, because the library's init replaces the running scene.
const std::shared_ptr<kova::Scene>& currentScene(CommandContext& ctx) {
    const auto& scene = ctx.api.scene();
    if (!scene) throw vm::ScriptError("there is no scene");
    return scene;
}

}  // namespace commands
