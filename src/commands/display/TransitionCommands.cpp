// "전환": the screen as it is now is captured, the text window and every node without 항상표시 are
// cleared, and the transition program carries the capture over into the destination picture under
// the rule picture while the script goes on one frame later.
//
// The transition timer (kind transitionStep) keeps its state in its user data {delta, threshold,
// sid, max, ssId}; the paused thread is held beside it as a ThreadRef, so a thread that ended
// meanwhile, or a load that replaced the threads, is never resumed. A timer rebuilt from a save
// resumes nothing and only carries the fade to its end: a thread saved before its first tick is
// kept by the slot's wait holder "transition" and resumed at the first tick after the load.
//
// When the rule or the destination picture cannot be loaded, no transition is drawn: the failure is
// printed, the destination picture goes up under the id when it loaded (else nothing does), and the
// thread is still resumed on the next frame.
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/Timer.h"
#include "api/Vocabulary.h"
#include "api/media/ScreenShot.h"
#include "api/media/Shader.h"
#include "api/nodes/NodeRecord.h"
#include "api/nodes/Sprite.h"
#include "api/textwindow/Dialog.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/Families.h"
#include "commands/OutsideWaits.h"
#include "commands/display/ShaderPrograms.h"
#include "native/JsonText.h"
#include "vm/Machine.h"
#include "vm/values/ValueJson.h"

namespace commands {
namespace {

constexpr const char* kTransitionStep = "transitionStep";
constexpr const char* kWho = "전환";
constexpr const char* kResumeTimer = "KOVA_TransitionResume";

void forgetWait(LibraryState& state, vm::ThreadRef ref) {
    std::erase_if(state.transitionWaits, [&](const vm::ThreadRef& r) { return r.serial == ref.serial; });
}

// Resumes the thread once, at the first tick.
void resumeOnce(CommandContext& ctx, vm::ThreadRef thread) {
    forgetWait(ctx.state, thread);
    ctx.vm.resume(thread);
}

// One frame of the transition: delta grows by the frame time and threshold is delta / max (delta
// itself when max is no number); the program gets it held to 0..1. Once it passes 1, or at once
// for a max of 0 or below, the program gets 1 and the shader is finalised; the capture keeps the
// program, which then shows the destination picture. Without a shader the timer only stops.
void transitionStep(kova::Api& api, kova::Timer& timer, double elapsed) {
    nlohmann::json& d = timer.userdata;
    const auto sid = kova::record::text(d, "sid");
    if (!sid) {
        timer.stop();
        return;
    }
    const std::optional<double> max = numberOf(kova::record::value(d, "max"));
    const double delta = kova::record::number(d, "delta").value_or(0) + elapsed;
    const double threshold = max ? delta / *max : delta;
    d["delta"] = native::numberToJson(delta);
    d["threshold"] = native::numberToJson(threshold);
    const bool done = threshold > 1 || (max && !(*max > 0));
    auto shader = api.FindShader(*sid);
    if (shader) shader->setUniformFloat("threshold", done ? 1.0 : shaderThreshold(threshold));
    if (!done) return;
    timer.stop();
    if (shader) shader->fin();
}

void startStepTimer(CommandContext& ctx, nlohmann::json data, vm::ThreadRef thread) {
    kova::Api& api = ctx.api;
    if (thread.valid()) ctx.state.transitionWaits.push_back(thread);
    auto timer = kova::Timer::create(
        api, std::nullopt, 0.0,
        [&ctx, thread, resumed = false](kova::Timer& t, double elapsed) mutable {
            if (!resumed) {
                resumed = true;
                resumeOnce(ctx, thread);
            }
            transitionStep(ctx.api, t, elapsed);
        },
        true, std::nullopt, std::move(data));
    timer->kind = kTransitionStep;
    timer->run();
}

std::shared_ptr<kova::Sprite> loadPicture(kova::Api& api, vm::Machine& vm, const char* spriteId,
                                          const std::string& path, const char* what) {
    std::shared_ptr<kova::Sprite> sprite;
    if (!path.empty()) sprite = kova::Sprite::create(api, spriteId, path, std::nullopt, true);
    if (!sprite) vm.print(std::string(kWho) + ": the " + what + " '" + path + "' cannot be loaded");
    return sprite;
}

// Where the destination picture lies on the screen, in fractions of it with y up.
void setDestinationArea(kova::Shader& shader, const kova::Sprite& dest, double winW, double winH) {
    const auto [cw, ch] = dest.contentSize();
    const auto [px, py] = dest.position();
    const double w = cw * std::abs(dest.scaleX) / winW;
    const double h = ch * std::abs(dest.scaleY) / winH;
    const auto [ax, ay] = dest.anchor();
    shader.setUniformFloat("distLeft", px / winW - ax * w);
    shader.setUniformFloat("distBottom", 1 - py / winH - ay * h);
    shader.setUniformFloat("distWidth", w);
    shader.setUniformFloat("distHeight", h);
}

void transition(CommandContext& ctx, vm::Machine& vm) {
    kova::Api& api = ctx.api;
    const Args a(vm, kWho);
    const std::string id = a.text("아이디");
    const std::string picture = a.text("이미지");
    const std::string rulePicture = a.text("인자이미지");
    const vm::Value seconds = a.raw("시간", "");
    const vm::ThreadRef thread = vm.currentRef();
    vm.stop();

    std::shared_ptr<kova::Sprite> capture;
    kova::takeScreenShot(api, [&capture](std::shared_ptr<kova::Sprite> shot) { capture = std::move(shot); });

    if (ctx.dialog) ctx.dialog->Clear();
    api.ClearNonPreserveDisplay();

    auto rule = loadPicture(api, vm, "transition1", rulePicture, "rule picture");
    auto dest = loadPicture(api, vm, "transition2", picture, "picture");
    if (dest) {
        const auto [sx, sy] = a.scale(*dest, "화면맞춤");
        dest->setScale(sx, sy);
        const auto [x, y] = kova::StrEnumToPos(*dest, "화면중앙");
        dest->setPosition(x, y);
    }
    nlohmann::json data = {{"delta", 0.0}, {"threshold", 0.0}, {"max", vm::valueToJson(seconds)},
                           {"ssId", native::textToJson(id)}};

    if (!capture || !rule || !dest) {
        if (!capture) vm.print(std::string(kWho) + ": the screen could not be captured");
        if (dest) {
            dest->id = id;
            dest->path = picture;
            api.AttachDisplay(dest);
        }
        startStepTimer(ctx, std::move(data), thread);
        return;
    }

    capture->id = id;
    capture->path = picture;
    capture->setPosition(api.WIN_WIDTH / 2.0, api.WIN_HEIGHT / 2.0);
    capture->setAnchorPoint(0.5, 0.5);
    capture->setScale(1, 1);
    api.AttachDisplay(capture);

    auto shader = kova::Shader::create(api, api.GetUUID(), std::string(kTransitionProgram.vsh),
                                       std::string(kTransitionProgram.fsh));
    shader->bind(capture);
    shader->setUniformTexture("u_fadetex", *rule);
    shader->setUniformTexture("u_disttex", *dest);
    shader->setUniformFloat("threshold", 0.0);
    setDestinationArea(*shader, *dest, api.WIN_WIDTH, api.WIN_HEIGHT);

    // The capture's record describes the destination picture at its size and place.
    capture->scaleX = dest->scaleX;
    capture->scaleY = dest->scaleY;
    capture->_x = dest->_x;
    capture->_y = dest->_y;

    data["sid"] = native::textToJson(shader->id);
    startStepTimer(ctx, std::move(data), thread);
}

}  // namespace

void registerTransitionCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    handlers.set("HBX_TRANSITION", [&ctx](vm::Machine& m) { transition(ctx, m); });
    kova::HandlerKinds::Kind kind;
    kind.timer = [&api = ctx.api](const kova::HandlerDescriptor&) -> kova::Timer::Function {
        return [&api](kova::Timer& t, double elapsed) { transitionStep(api, t, elapsed); };
    };
    ctx.api.handlerKinds().add(kTransitionStep, std::move(kind));

    // A thread saved before its transition's first tick goes on at the first tick after the load.
    WaitHolder holder;
    holder.save = [&ctx](const ThreadPositions& positions) {
        return threadPositions(ctx.vm, ctx.state.transitionWaits, positions);
    };
    holder.check = checkSavedWaits;
    holder.attach = [&ctx](const nlohmann::json& stored, const RestoredThreads& restored) {
        ctx.state.transitionWaits = restoredRefs(ctx.vm, stored, restored);
        if (ctx.state.transitionWaits.empty()) return;
        auto resume = [&ctx, refs = ctx.state.transitionWaits](kova::Timer&, double) {
            for (const auto& ref : refs)
                if (isLiveThread(ctx.vm, ref)) resumeOnce(ctx, ref);
        };
        kova::Timer::create(ctx.api, std::string(kResumeTimer), 0.0, std::move(resume), false)->run();
    };
    ctx.waits.add("transition", std::move(holder));
}

}  // namespace commands
