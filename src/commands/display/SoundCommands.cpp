// Sound effects and the background music: "효과음", "효과음끄기", "배경음", "배경음끄기", "배경음볼륨".
//
// A fade is a timer under a generated id that steps the volume every 0.05 s. Its whole state is in
// its user data (v: the volume of the next firing, step, to: the end of a fade-in, id or sid: what
// it acts on, done: a fade-out that stopped its sound), so a save keeps it as any other timer and a
// load builds it again from its kind. A fade of T seconds has n = T x 20 steps, rounded up, and
// n + 1 firings: a fade-in's last one sets exactly its volume, a fade-out's stops its sound, and no
// firing sets a volume outside 0 .. the fade's own volume.
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/Timer.h"
#include "api/media/SoundRegistry.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/ContextParts.h"
#include "commands/Families.h"
#include "commands/UserData.h"
#include "native/JsonText.h"
#include "vm/Machine.h"

namespace commands {
namespace {

constexpr const char* kSoundFadeIn = "soundFadeIn";
constexpr const char* kSoundFadeOut = "soundFadeOut";
constexpr const char* kMusicFadeIn = "musicFadeIn";
constexpr const char* kMusicFadeOut = "musicFadeOut";
constexpr double kFadeInterval = 0.05;
constexpr double kStepsPerSecond = 20;

double number(const nlohmann::json& data, const char* key) {
    auto it = data.find(key);
    if (it == data.end()) return 0;
    if (it->is_number()) return it->get<double>();
    auto s = native::scalarFromJson(*it);
    return s && s->kind == native::JsonScalar::Kind::Number ? s->number : 0;
}

// Steps of a fade of that many seconds: never fractional, at least one.
double stepsOf(double seconds) { return std::max(1.0, std::ceil(seconds * kStepsPerSecond - 1e-9)); }

// The volume a fade-in sets at this firing; the last firing lands on `to` exactly.
double fadeInVolume(nlohmann::json& data) {
    const double to = number(data, "to"), step = number(data, "step");
    double v = number(data, "v");
    if (std::abs(to - v) <= std::abs(step) / 2) v = to;
    v = std::clamp(v, std::min(0.0, to), std::max(0.0, to));
    data["v"] = native::numberToJson(v + step);
    return v;
}

// The volume a fade-out sets at this firing, and whether its sound stops after it.
std::pair<double, bool> fadeOutVolume(nlohmann::json& data) {
    const double step = number(data, "step");
    const double v = std::max(0.0, number(data, "v"));
    double next = v - step;
    const bool ends = next <= std::abs(step) / 2;
    if (ends) next = 0;
    data["v"] = native::numberToJson(next);
    if (ends) data["done"] = true;
    return {v, ends};
}

bool finished(const nlohmann::json& data) {
    auto it = data.find("done");
    return it != data.end() && it->is_boolean() && it->get<bool>();
}

kova::Timer::Function soundFadeIn(CommandContext& ctx) {
    return [&ctx](kova::Timer& timer, double) {
        const double v = fadeInVolume(timer.userdata);
        soundsOf(ctx).SoundVolume(v, vm::Value(userDataText(timer.userdata, "id").value_or("")));
    };
}

kova::Timer::Function musicFadeIn(CommandContext& ctx) {
    return [&ctx](kova::Timer& timer, double) { soundsOf(ctx).SoundVolume(fadeInVolume(timer.userdata)); };
}

kova::Timer::Function soundFadeOut(CommandContext& ctx) {
    return [&ctx](kova::Timer& timer, double) {
        if (finished(timer.userdata)) return;
        const vm::Value id(userDataText(timer.userdata, "id").value_or(""));
        const auto [v, ends] = fadeOutVolume(timer.userdata);
        kova::SoundRegistry& sounds = soundsOf(ctx);
        sounds.SoundVolume(v, id);
        if (ends) sounds.StopSound(id);
    };
}

kova::Timer::Function musicFadeOut(CommandContext& ctx) {
    return [&ctx](kova::Timer& timer, double) {
        if (finished(timer.userdata)) return;
        const int sid = static_cast<int>(number(timer.userdata, "sid"));
        const auto [v, ends] = fadeOutVolume(timer.userdata);
        kova::SoundRegistry& sounds = soundsOf(ctx);
        sounds.setAudioVolume(sid, v);
        if (ends) sounds.stopAudio(sid);
    };
}

// A music fade-out built again by a load: its audio id belonged to the earlier run and may now
// name other music, so it changes nothing and runs out.
kova::Timer::Function restoredMusicFadeOut() {
    return [](kova::Timer&, double) {};
}

void startFade(CommandContext& ctx, const char* kind, kova::Timer::Function func, double seconds,
               nlohmann::json data) {
    auto timer = kova::Timer::create(ctx.api, ctx.api.GetUUID(), kFadeInterval, std::move(func), true,
                                     stepsOf(seconds) + 1, std::move(data));
    timer->kind = kind;
    timer->run();
}

void playSound(CommandContext& ctx, vm::Machine& m) {
    kova::SoundRegistry& sounds = soundsOf(ctx);
    const Args a(m, "효과음");
    const std::string id = a.text("아이디");
    const std::string file = a.text("파일명");
    if (id.empty()) {
        const std::string message = "효과음의 아이디가 지정되지 않았습니다. \n파일명 : " + file;
        if (ctx.messageBox) ctx.messageBox(message, ctx.title);
        else m.print("[" + ctx.title + "] " + message);
        return;
    }
    const double volume = a.numberOr("볼륨", "1", 0);
    const double seconds = a.numberOr("시간", "0", 0);
    const bool loop = a.yes("반복");
    sounds.StopSound(vm::Value(id));
    sounds.PlaySound(id, file, loop, volume);
    if (!(seconds > 0) || !sounds.Sounds.contains(id)) return;
    sounds.SoundVolume(0, vm::Value(id));
    nlohmann::json data = {{"v", 0.0},
                           {"step", native::numberToJson(volume / stepsOf(seconds))},
                           {"to", native::numberToJson(volume)},
                           {"id", native::textToJson(id)}};
    startFade(ctx, kSoundFadeIn, soundFadeIn(ctx), seconds, std::move(data));
}

void stopSound(CommandContext& ctx, vm::Machine& m) {
    kova::SoundRegistry& sounds = soundsOf(ctx);
    const Args a(m, "효과음끄기");
    const std::string id = a.text("아이디");
    auto record = sounds.Sounds.find(id);
    if (!record) return;
    const double seconds = a.numberOr("시간", "0", 0);
    if (!(seconds > 0)) {
        sounds.StopSound(vm::Value(id));
        return;
    }
    // From the volume it plays at now: a fade-out never gets louder.
    const double from = sounds.effectVolume(id).value_or(std::clamp(record->volume, 0.0, 1.0));
    nlohmann::json data = {{"v", native::numberToJson(from)},
                           {"step", native::numberToJson(from / stepsOf(seconds))},
                           {"id", native::textToJson(id)}};
    startFade(ctx, kSoundFadeOut, soundFadeOut(ctx), seconds, std::move(data));
}

void playMusic(CommandContext& ctx, vm::Machine& m) {
    kova::SoundRegistry& sounds = soundsOf(ctx);
    const Args a(m, "배경음");
    const double volume = a.numberOr("볼륨", "1", 1);
    const double seconds = a.numberOr("시간", "0", 0);
    sounds.PlayBGM(a.text("파일명"), a.yes("반복", true), volume);
    // Without music now, a fade would reach whatever music starts next.
    if (!(seconds > 0) || !sounds.BGM) return;
    sounds.SoundVolume(0);
    nlohmann::json data = {{"v", 0.0},
                           {"step", native::numberToJson(volume / stepsOf(seconds))},
                           {"to", native::numberToJson(volume)}};
    startFade(ctx, kMusicFadeIn, musicFadeIn(ctx), seconds, std::move(data));
}

void stopMusic(CommandContext& ctx, vm::Machine& m) {
    kova::SoundRegistry& sounds = soundsOf(ctx);
    if (!sounds.BGM) return;
    const double seconds = Args(m, "배경음끄기").numberOr("시간", "0", 0);
    if (!(seconds > 0)) {
        sounds.StopBGM();
        return;
    }
    const int sid = sounds.BGM->audioId;
    const double from = sounds.BGM->volume;
    sounds.BGM.reset();  // a "배경음" meanwhile starts normally, and a save stores no music
    sounds.setAudioVolume(sid, from);
    nlohmann::json data = {{"v", native::numberToJson(from)},
                           {"step", native::numberToJson(from / stepsOf(seconds))},
                           {"sid", sid}};
    startFade(ctx, kMusicFadeOut, musicFadeOut(ctx), seconds, std::move(data));
}

void addFadeKind(CommandContext& ctx, const char* name, std::function<kova::Timer::Function()> make) {
    kova::HandlerKinds::Kind kind;
    kind.timer = [make = std::move(make)](const kova::HandlerDescriptor&) { return make(); };
    ctx.api.handlerKinds().add(name, std::move(kind));
}

}  // namespace

void registerSoundCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    handlers.set("HBX_PLAYSOUND", [&ctx](vm::Machine& m) { playSound(ctx, m); });
    handlers.set("HBX_STOPSOUND", [&ctx](vm::Machine& m) { stopSound(ctx, m); });
    handlers.set("HBX_PLAYBGM", [&ctx](vm::Machine& m) { playMusic(ctx, m); });
    handlers.set("HBX_STOPBGM", [&ctx](vm::Machine& m) { stopMusic(ctx, m); });
    handlers.set("HBX_CHANGE_BGM_VOLUME",
                 [&ctx](vm::Machine& m) { soundsOf(ctx).SoundVolume(Args(m, "배경음볼륨").numberOr("볼륨", "1", 1)); });

    addFadeKind(ctx, kSoundFadeIn, [&ctx] { return soundFadeIn(ctx); });
    addFadeKind(ctx, kSoundFadeOut, [&ctx] { return soundFadeOut(ctx); });
    addFadeKind(ctx, kMusicFadeIn, [&ctx] { return musicFadeIn(ctx); });
    addFadeKind(ctx, kMusicFadeOut, [] { return restoredMusicFadeOut(); });
}

}  // namespace commands
