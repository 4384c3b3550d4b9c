// "비디오": a video over the whole screen, playing at once; the thread goes on, and the node stays
// until something removes it.
#include <string>

#include "api/Api.h"
#include "api/Vocabulary.h"
#include "api/nodes/VideoPlayer.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/Families.h"
#include "vm/Machine.h"

namespace commands {
namespace {

void moviePlayer(CommandContext& ctx, const Args& a) {
    auto video = kova::VideoPlayer::create(ctx.api, a.text("아이디"), a.text("파일명"));
    auto [sx, sy] = kova::StrEnumToScale(*video, "화면맞춤");
    video->setScale(sx, sy);
    auto [x, y] = kova::StrEnumToPos(*video, "화면중앙");
    video->setPosition(x, y);
    ctx.api.AttachDisplay(video);
    video->play();
}

}  // namespace

void registerVideoCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    handlers.set("HBX_MOVIE_PLAYER", [&ctx](vm::Machine& m) { moviePlayer(ctx, Args(m, "비디오")); });
}

}  // namespace commands
