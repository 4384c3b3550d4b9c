// Settings and exit: "저장변수적용" flushes the persistent variables now, "전체화면전환" records in
// "UserSettings.data" whether the next start opens full screen (the running window stays as it is),
// "게임종료" flushes and then ends the application through the engine's director.
#include "api/Api.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/Families.h"
#include "engine/Director.h"
#include "vm/Machine.h"

namespace commands {
namespace {

void flush(vm::Machine& m) {
    if (m.hooks.VarFlush) m.hooks.VarFlush();
}

}  // namespace

void registerSettingsCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    handlers.set("HBX_SAVEVARFLUSH", [](vm::Machine& m) { flush(m); });
    handlers.set("HBX_FULLSCREENSWITCH", [&ctx](vm::Machine& m) {
        const bool fullscreen = Args(m, "전체화면전환").yes("전체화면");
        if (!ctx.SettingSave) throw vm::ScriptError("there is no settings file to write");
        if (auto error = ctx.SettingSave("fullscreen", fullscreen)) throw vm::ScriptError(*error);
    });
    handlers.set("HBX_APP_EXIT", [&ctx](vm::Machine& m) {
        flush(m);
        ctx.api.director().end();
    });
}

}  // namespace commands
