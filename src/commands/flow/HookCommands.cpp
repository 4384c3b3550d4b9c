// Key, gesture and variable hooks: "키입력", "터치제스처" and "변수트리거" run a macro in a new thread
// on a key or pointer event, a gesture or a change of a variable; "키입력해제", "터치제스처해제" and
// "변수트리거해제" remove them by id; "이전키입력막기" puts up an invisible node that pauses every key
// hook under its id until it leaves (under the id it had before "삭제" moved it, when it leaves
// through an effect).
//
// Every hook is one of the stored kinds (keyMacro, gestureMacro, triggerMacro with its one-shot
// triggerCall, resumeKeyHooks) and keeps only names, so a save can keep it and a load build it
// again. A trigger never starts its macro inside the write: it makes a 0-second one-shot that starts
// it at the next tick, when the variable holds its new value. Failures are printed; none leaves an
// input event or the timer tick.
#include <optional>
#include <string>

#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/Scene.h"
#include "api/Timer.h"
#include "api/nodes/Node.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/ContextParts.h"
#include "commands/Families.h"
#include "commands/UserData.h"
#include "native/JsonText.h"
#include "vm/Machine.h"
#include "vm/TryCatch.h"

namespace commands {
namespace {

constexpr const char* kKeyMacro = "keyMacro";
constexpr const char* kGestureMacro = "gestureMacro";
constexpr const char* kTriggerMacro = "triggerMacro";
constexpr const char* kTriggerCall = "triggerCall";
constexpr const char* kResumeKeyHooks = "resumeKeyHooks";
constexpr const char* kKeyModalExit = "key_modal";

// Writes the event's variables, then starts the macro; whatever fails is printed under `who`.
template <class Write>
void startHookMacro(vm::Machine& vm, const std::string& who, const std::optional<std::string>& macro, Write&& write) {
    vm::Try(
        [&] {
            write();
            if (!macro) throw vm::ScriptError("the hook names no macro to start");
            vm.call(*macro);
        },
        vm::Catch([&](const std::string& message) { vm.print(who + ": " + message); }));
}

// keyMacro
kova::KeyHook::Function keyMacro(CommandContext& ctx, std::optional<std::string> macro) {
    return [&ctx, macro = std::move(macro)](int press, int code, const vm::Value&, std::optional<kova::HookPoint> at) {
        vm::Machine& vm = ctx.vm;
        startHookMacro(vm, "키입력 " + macro.value_or(""), macro, [&] {
            vm.assign("키입력.값", double(code));
            vm.assign("키입력.누름", double(press));
            vm.assign("키입력.x", at ? vm::Value(at->x) : vm::Value());
            vm.assign("키입력.y", at ? vm::Value(at->y) : vm::Value());
        });
    };
}

// gestureMacro
kova::GestureHook::Function gestureMacro(CommandContext& ctx, std::optional<std::string> macro) {
    return [&ctx, macro = std::move(macro)](int touches, const std::string& name) {
        vm::Machine& vm = ctx.vm;
        startHookMacro(vm, "터치제스처 " + macro.value_or(""), macro, [&] {
            vm.assign("터치제스처.터치갯수", double(touches));
            vm.assign("터치제스처.터치타입", name);
        });
    };
}

// triggerCall: the one-shot's single firing.
kova::Timer::Function triggerCall(CommandContext& ctx) {
    return [&ctx](kova::Timer& timer, double) {
        vm::Machine& vm = ctx.vm;
        const std::optional<std::string> variable = userDataText(timer.userdata, "variable");
        const std::optional<std::string> macro = userDataText(timer.userdata, "macro");
        startHookMacro(vm, "변수트리거 " + variable.value_or(""), macro,
                       [&] { vm.assign("변수트리거.변수이름", variable ? vm::Value(*variable) : vm::Value()); });
    };
}

// triggerMacro: what the variable store runs on a change.
vm::TriggerAction triggerMacro(CommandContext& ctx, const std::string& variable, std::optional<std::string> macro) {
    vm::TriggerAction action;
    action.stored = kova::HandlerDescriptor{kTriggerMacro, macro, variable}.toJson();
    action.run = [&ctx, variable, macro = std::move(macro)] {
        vm::Try(
            [&] {
                nlohmann::json userdata = {{"variable", native::textToJson(variable)}};
                if (macro) userdata["macro"] = native::textToJson(*macro);
                auto timer = kova::Timer::create(ctx.api, std::nullopt, 0.0, triggerCall(ctx), false, std::nullopt,
                                                 std::move(userdata));
                timer->kind = kTriggerCall;
                timer->run();
            },
            vm::Catch([&](const std::string& message) { ctx.vm.print("변수트리거 " + variable + ": " + message); }));
    };
    return action;
}

// resumeKeyHooks
kova::ExitFunction resumeKeyHooks(CommandContext& ctx) {
    return [&ctx](kova::Node& node) {
        const auto& scene = ctx.api.scene();
        if (scene) scene->playAllKeyboard(vm::Value(node.formerId.value_or(node.id)));
    };
}

// A hook or trigger must name its macro: without one the command fails and nothing is registered.
std::string requiredText(const Args& a, std::string_view arg, const std::string& id) {
    vm::Value v = a.raw(arg);
    if (v.isNil())
        throw vm::ScriptError(a.command() + " '" + id + "' names no " + std::string(arg) + ": nothing is registered");
    return v.toText();
}

void registKeyboard(CommandContext& ctx, const Args& a) {
    const std::string id = a.text("아이디");
    kova::KeyHook hook;
    hook.macro = requiredText(a, "매크로", id);
    hook.func = keyMacro(ctx, hook.macro);
    hook.kind = kKeyMacro;
    currentScene(ctx)->keyboards.regist(id, std::move(hook));
}

void registGesture(CommandContext& ctx, const Args& a) {
    kova::GestureHook hook;
    hook.macro = a.text("매크로명");
    hook.func = gestureMacro(ctx, hook.macro);
    hook.kind = kGestureMacro;
    currentScene(ctx)->touchGestures.regist(a.text("아이디"), std::move(hook));
}

void keyModal(CommandContext& ctx, const Args& a) {
    const std::string id = a.text("아이디");
    auto scene = currentScene(ctx);
    auto node = kova::Node::create(ctx.api, id);
    if (!node) throw vm::ScriptError("the key blocker '" + id + "' could not be made");
    node->registOnExit(kKeyModalExit, resumeKeyHooks(ctx), kResumeKeyHooks);
    // A blocker already under the id leaves first and releases its hooks; then all are tagged anew.
    ctx.api.AttachDisplay(node);
    scene->pauseAllKeyboard(vm::Value(id));
}

void registTrigger(CommandContext& ctx, const Args& a) {
    const std::string id = a.text("아이디");
    const std::string variable = requiredText(a, "변수이름", id);
    std::string macro = requiredText(a, "매크로", id);
    ctx.vm.vars().registVariableTrigger(id, variable, triggerMacro(ctx, variable, std::move(macro)));
}

}  // namespace

void registerHookCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    handlers.set("HBX_REGIST_KEYBOARD", [&ctx](vm::Machine& m) { registKeyboard(ctx, Args(m, "키입력")); });
    handlers.set("HBX_UNREGIST_KEYBOARD", [&ctx](vm::Machine& m) {
        currentScene(ctx)->unregistKeyboard(Args(m, "키입력해제").text("아이디"));
    });
    handlers.set("HBX_MODAL_KEY", [&ctx](vm::Machine& m) { keyModal(ctx, Args(m, "이전키입력막기")); });
    handlers.set("HBX_TOUCHGESTURE", [&ctx](vm::Machine& m) { registGesture(ctx, Args(m, "터치제스처")); });
    handlers.set("HBX_REMOVETOUCHGESTURE", [&ctx](vm::Machine& m) {
        currentScene(ctx)->unregistTouchGesture(Args(m, "터치제스처해제").text("아이디"));
    });
    handlers.set("HBX_REGIST_VARIABLE_TRIGGER", [&ctx](vm::Machine& m) { registTrigger(ctx, Args(m, "변수트리거")); });
    handlers.set("HBX_UNREGIST_VARIABLE_TRIGGER", [](vm::Machine& m) {
        m.vars().unregistVariableTrigger(Args(m, "변수트리거해제").text("아이디"));
    });

    kova::HandlerKinds& kinds = ctx.api.handlerKinds();
    kova::HandlerKinds::Kind key;
    key.key = [&ctx](const kova::HandlerDescriptor& d) { return keyMacro(ctx, d.macro); };
    kinds.add(kKeyMacro, std::move(key));

    kova::HandlerKinds::Kind gesture;
    gesture.gesture = [&ctx](const kova::HandlerDescriptor& d) { return gestureMacro(ctx, d.macro); };
    kinds.add(kGestureMacro, std::move(gesture));

    kova::HandlerKinds::Kind trigger;
    trigger.trigger = [&ctx](const kova::HandlerDescriptor& d) {
        return triggerMacro(ctx, d.variable.value_or(""), d.macro);
    };
    kinds.add(kTriggerMacro, std::move(trigger));

    kova::HandlerKinds::Kind call;
    call.timer = [&ctx](const kova::HandlerDescriptor&) { return triggerCall(ctx); };
    kinds.add(kTriggerCall, std::move(call));

    kova::HandlerKinds::Kind resume;
    resume.exit = [&ctx](const kova::HandlerDescriptor&) { return resumeKeyHooks(ctx); };
    kinds.add(kResumeKeyHooks, std::move(resume));

    // A restored trigger is built again from its stored triggerMacro form.
    ctx.vm.hooks.makeTriggerAction = [&ctx](const nlohmann::json& stored) -> std::optional<vm::TriggerAction> {
        auto d = kova::HandlerDescriptor::fromJson(stored);
        if (!d) return std::nullopt;
        auto built = ctx.api.handlerKinds().trigger(*d);
        if (!built.ok()) {
            ctx.vm.print(built.error);
            return std::nullopt;
        }
        return std::move(built.value);
    };
}

}  // namespace commands
