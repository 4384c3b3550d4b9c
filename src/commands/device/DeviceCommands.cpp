// Device services: "로그" prints, "브라우저" opens an http or https address through the browser
// opener, and the Android commands reach the device side through the bridge when the app runs on
// Android; elsewhere they convert their arguments and do nothing ("벙글광고표기" then starts its
// macro at once, "확장파일검사" gives 0, "확장파일다운로드" 1).
//
// The device side answers through the bridge's two callbacks, which run protected and never start
// script code themselves: the ad's macro starts from a 0-second one-shot (kind adEndCall, the
// macro in its user data) and the paused download resumes from a 1-second one-shot (kind
// deviceWaitResume, which holds nothing: after a load no thread waits and it does nothing).
#include <optional>
#include <string>
#include <utility>

#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/Timer.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/Families.h"
#include "commands/OutsideWaits.h"
#include "commands/UserData.h"
#include "commands/device/DeviceBridge.h"
#include "engine/platform/Browser.h"
#include "native/JsonText.h"
#include "vm/Machine.h"
#include "vm/TryCatch.h"

namespace commands {
namespace {

constexpr const char* kAdEndCall = "adEndCall";
constexpr const char* kDeviceWaitResume = "deviceWaitResume";
constexpr const char* kAdLength = "벙글광고표기.길이";
constexpr double kDesktopAdLength = 15.01;

bool onAndroid(const CommandContext& ctx) { return ctx.device->isAndroid(); }

std::optional<vm::Value> bridgeCall(CommandContext& ctx, const std::string& method, const std::vector<vm::Value>& args,
                                    const std::optional<std::string>& signature = std::nullopt) {
    return DeviceNativeCall(ctx.vm, *ctx.device, method, args, signature);
}

// "main" for exactly "메인", else "fetch".
std::string expansionKind(const Args& a) { return a.text("타입", "메인") == "메인" ? "main" : "fetch"; }

// Failures of a callback or a timer firing outside every thread stop here, printed.
template <class F>
void protectedAnswer(vm::Machine& vm, const char* who, F&& body) {
    vm::Try(std::forward<F>(body), vm::Catch([&](const std::string& message) { vm.print(std::string(who) + ": " + message); }));
}

// adEndCall: starts the macro of the timer's user data in a new thread.
kova::Timer::Function adEndCall(CommandContext& ctx) {
    return [&ctx](kova::Timer& timer, double) {
        protectedAnswer(ctx.vm, kAdEndCall, [&] {
            const std::optional<std::string> macro = userDataText(timer.userdata, "macro");
            if (!macro) throw vm::ScriptError("the timer names no macro");
            ctx.vm.call(*macro);
        });
    };
}

// deviceWaitResume: the pending device wait ends and its thread, if still there, goes on.
kova::Timer::Function deviceWaitResume(CommandContext& ctx) {
    return [&ctx](kova::Timer&, double) {
        protectedAnswer(ctx.vm, kDeviceWaitResume, [&] {
            auto wait = std::exchange(ctx.state.deviceWait, std::nullopt);
            if (wait) answerThread(ctx.vm, *wait, std::nullopt);
        });
    };
}

void oneShot(CommandContext& ctx, double seconds, kova::Timer::Function fn, const char* kind, nlohmann::json userdata) {
    auto timer = kova::Timer::create(ctx.api, std::nullopt, seconds, std::move(fn), false, std::nullopt, std::move(userdata));
    timer->kind = kind;
    timer->run();
}

void KOVA_OBB_DOWNLOAD_RESULT(CommandContext& ctx, const vm::Value& result) {
    protectedAnswer(ctx.vm, "KOVA_OBB_DOWNLOAD_RESULT", [&] {
        if (!ctx.state.deviceWait) return;  // nobody waits (or a load ended the wait): dropped
        if (isLiveThread(ctx.vm, *ctx.state.deviceWait))
            ctx.vm.returnValueOnThread(numberOf(result).value_or(0), ctx.state.deviceWait->index);
        oneShot(ctx, 1, deviceWaitResume(ctx), kDeviceWaitResume, nlohmann::json::object());
    });
}

void HBX_VUNGLE_CALLBACK(CommandContext& ctx, const vm::Value& length) {
    protectedAnswer(ctx.vm, "HBX_VUNGLE_CALLBACK", [&] {
        auto macro = std::exchange(ctx.state.vungleCallback, std::nullopt);
        if (!macro) return;  // only the first answer to one "벙글광고표기" counts
        ctx.vm.assign(kAdLength, length);
        oneShot(ctx, 0, adEndCall(ctx), kAdEndCall, {{"macro", native::textToJson(*macro)}});
    });
}

void expansionCheck(CommandContext& ctx, vm::Machine& m) {
    Args a(m, "확장파일검사");
    const std::string kind = expansionKind(a);
    const vm::Value version = a.raw("버전", "1");
    const std::string size = a.raw("파일크기", "0").toText();
    double present = 0;
    if (onAndroid(ctx)) {
        auto answer = bridgeCall(ctx, "ExtensionFile_IsFileExists", {kind, version, size},
                                 "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Z");
        present = answer && !answer->isNil() && !answer->isFalse() ? 1 : 0;
    }
    m.returnValue(present);
}

void expansionDownload(CommandContext& ctx, vm::Machine& m) {
    m.returnValue(1.0);
    if (!onAndroid(ctx)) return;
    if (ctx.state.deviceWait) {
        m.print("확장파일다운로드: ignored, an Android wait is in progress");
        return;
    }
    const vm::ThreadRef ref = m.currentRef();
    if (!ref.valid()) throw vm::ScriptError("확장파일다운로드 runs on no thread");
    // The wait is set first: the device side may answer before the call returns.
    ctx.state.deviceWait = ref;
    if (!DeviceNativeCallReply(m, *ctx.device, "ExtensionFile_Download", {}, std::nullopt).ok) {
        // A download that did not start never answers: the thread goes on instead of waiting for ever.
        ctx.state.deviceWait.reset();
        return;
    }
    m.stop();
}

void expansionMount(CommandContext& ctx, vm::Machine& m) {
    Args a(m, "확장파일마운트");
    const std::string kind = expansionKind(a);
    const std::string version = a.raw("버전", "1").toText();
    if (!onAndroid(ctx)) return;
    auto package = AppPackageName(m, *ctx.device);
    auto folder = OBBDirPath(m, *ctx.device);
    if (!package || !folder || package->isNil() || folder->isNil())
        throw vm::ScriptError("확장파일마운트: the device side gave no package name or expansion folder");
    const std::string path = folder->toText() + "/" + kind + "." + version + "." + package->toText() + ".obb";
    m.print("HBX_ANDROIDEXTENSION_MOUNT >> " + path);
    ctx.api.FindZip.push_back(path);
}

}  // namespace

void registerDeviceCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    handlers.set("HBX_LOG", [&ctx](vm::Machine& m) {
        const std::string text = Args(m, "로그").text("텍스트");
        m.print(text);
        if (onAndroid(ctx)) bridgeCall(ctx, "Android_Toast", {text, 1.0});
    });
    handlers.set("HBX_BROWSER_OPEN", [&ctx](vm::Machine& m) {
        const std::string address = Args(m, "브라우저").text("주소");
        // The address is not repeated: it may carry a secret.
        if (!engine::isOpenableUrl(address)) throw vm::ScriptError("브라우저 opens only http and https addresses");
        if (!ctx.browser->open(address)) throw vm::ScriptError("브라우저: the browser could not be started");
    });
    handlers.set("HBX_ADS", [&ctx](vm::Machine& m) {
        const bool banner = Args(m, "광고").yes("배너");
        if (onAndroid(ctx)) bridgeCall(ctx, banner ? "ADS_Banner" : "ADS_Fullscreen", {});
    });
    handlers.set("HBX_VUNGLE_INIT", [&ctx](vm::Machine& m) {
        const std::string app = Args(m, "벙글광고초기화").text("앱아이디");
        if (onAndroid(ctx)) bridgeCall(ctx, "VungleInit", {app});
    });
    handlers.set("HBX_VUNGLE_SHOW", [&ctx](vm::Machine& m) {
        const std::string macro = Args(m, "벙글광고표기").text("매크로");
        if (onAndroid(ctx)) {
            ctx.state.vungleCallback = macro;
            bridgeCall(ctx, "VunglePlay", {});
            return;
        }
        m.assign(kAdLength, kDesktopAdLength);
        m.call(macro);
    });
    handlers.set("HBX_LOCAL_PUSH", [&ctx](vm::Machine& m) {
        Args a(m, "로컬푸시");
        const std::string title = a.text("타이틀"), text = a.text("텍스트");
        const double days = a.numberOr("일", 0.0, 0), hours = a.numberOr("시", 0.0, 0), minutes = a.numberOr("분", 0.0, 0);
        const double seconds = a.numberOr("초", 10.0, 10);
        if (onAndroid(ctx)) bridgeCall(ctx, "Device_LocalPush", {title, text, days, hours, minutes, seconds});
    });
    handlers.set("HBX_ANDROIDEXTENSION_CHECK", [&ctx](vm::Machine& m) { expansionCheck(ctx, m); });
    handlers.set("HBX_ANDROIDEXTENSION_DOWNLOAD", [&ctx](vm::Machine& m) { expansionDownload(ctx, m); });
    handlers.set("HBX_ANDROIDEXTENSION_MOUNT", [&ctx](vm::Machine& m) { expansionMount(ctx, m); });
    handlers.set("HBX_VIBRATE", [](vm::Machine& m) { (void)Args(m, "진동").numberOr("시간", 10.0, 10); });

    ctx.device->setAnswers(DeviceAnswers{
        [&ctx](const vm::Value& result) { KOVA_OBB_DOWNLOAD_RESULT(ctx, result); },
        [&ctx](const vm::Value& length) { HBX_VUNGLE_CALLBACK(ctx, length); },
    });

    kova::HandlerKinds::Kind adEnd;
    adEnd.timer = [&ctx](const kova::HandlerDescriptor&) { return adEndCall(ctx); };
    ctx.api.handlerKinds().add(kAdEndCall, std::move(adEnd));
    kova::HandlerKinds::Kind waitResume;
    waitResume.timer = [&ctx](const kova::HandlerDescriptor&) { return deviceWaitResume(ctx); };
    ctx.api.handlerKinds().add(kDeviceWaitResume, std::move(waitResume));
}

}  // namespace commands
