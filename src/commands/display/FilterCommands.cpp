// Filters: "필터" binds a filter program to a node, or to a live capture of what the screen shows
// when no node has the id, and may fade it in; "필터삭제" fades it out and takes it away (a capture
// leaves the display, any other node gets the plain program back).
//
// The fades are per-frame timers of the kinds filterFadeIn and filterFadeOut whose whole state is
// their user data ({delta, threshold, sid, max}, and nid for the fade-out), so a save keeps them and
// a load builds them again. Every "threshold" a program gets is held to 0..1 (shaderThreshold).
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/SystemIds.h"
#include "api/Timer.h"
#include "api/media/Shader.h"
#include "api/nodes/Node.h"
#include "api/nodes/NodeRecord.h"
#include "api/nodes/RenderTexture.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/Families.h"
#include "commands/display/ShaderPrograms.h"
#include "native/JsonText.h"
#include "vm/Machine.h"

namespace commands {
namespace {

constexpr const char* kFadeIn = "filterFadeIn";
constexpr const char* kFadeOut = "filterFadeOut";
constexpr const char* kThreshold = "threshold";

using Uniforms = void (*)(const Args& a, kova::Shader& shader);

struct Filter {
    std::string_view type;
    ProgramFiles files;
    std::string_view verticalVsh;  // the vertex program when 방향 is "상하"; empty: always files.vsh
    Uniforms uniforms;
};

void none(const Args&, kova::Shader&) {}

const Filter kFilters[] = {
    {"블러", {"filter/gaussianblur_h.vsh", "filter/gaussianblur.fsh"}, "filter/gaussianblur_v.vsh",
     [](const Args& a, kova::Shader& s) { s.setUniformFloat("power", a.numberOr("강도", 14.0, 14) / 1000); }},
    {"흑백", {"filter/grayscale.vsh", "filter/grayscale.fsh"}, "", none},
    {"세피아", {"filter/sepia.vsh", "filter/sepia.fsh"}, "", none},
    {"모자이크", {"filter/mosaic.vsh", "filter/mosaic.fsh"}, "",
     [](const Args&, kova::Shader& s) { s.setUniformFloat("pixel", 0.01); }},
    {"펜선", {"filter/line.vsh", "filter/line.fsh"}, "", none},
    {"LED", {"filter/led.vsh", "filter/led.fsh"}, "",
     [](const Args& a, kova::Shader& s) { s.setUniformFloat("pixelsNum", a.numberOr("갯수", 100.0, 100)); }},
    {"빛샘", {"filter/volumetric.vsh", "filter/volumetric.fsh"}, "", none},
    {"반전", {"filter/reverse.vsh", "filter/reverse.fsh"}, "", none},
    {"빛번짐", {"filter/bloom.vsh", "filter/bloom.fsh"}, "",
     [](const Args& a, kova::Shader& s) { s.setUniformFloat("power", a.numberOr("강도", 7.0, 7)); }},
    {"노이즈", {"filter/noise.vsh", "filter/noise.fsh"}, "",
     [](const Args& a, kova::Shader& s) { s.setUniformFloat("nums", a.numberOr("갯수", 400.0, 400)); }},
    {"실루엣", {"filter/silhouette.vsh", "filter/silhouette.fsh"}, "",
     [](const Args& a, kova::Shader& s) {
         const auto rgb = a.colour("색상", "0,0,0", {0, 0});
         s.setUniformFloat("_r", rgb[0]);
         s.setUniformFloat("_g", rgb[1]);
         s.setUniformFloat("_b", rgb[2]);
     }},
};

const Filter* findFilter(std::string_view type) {
    for (const Filter& f : kFilters)
        if (f.type == type) return &f;
    return nullptr;
}

// A capture of every visible node that is not the engine's, attached at the top level under the id.
// The text window's letters have ids of their own but belong to the window, which stays unfiltered.
std::shared_ptr<kova::Node> captureScreen(kova::Api& api, const std::string& id) {
    std::vector<std::string> listed;
    for (const auto& node : api._regist_.Display.values())
        if (!kova::isSystemNode(*node) && node->isVisible()) listed.push_back(node->id);
    auto capture = kova::RenderTexture::create(api, id, api.WIN_WIDTH, api.WIN_HEIGHT, std::move(listed));
    api.AttachDisplay(capture);
    return capture;
}

std::shared_ptr<kova::Shader> makeShader(kova::Api& api, std::string_view vsh, std::string_view fsh) {
    return kova::Shader::create(api, api.GetUUID(), std::string(vsh), std::string(fsh));
}

// The end of a filter: a capture leaves the display (its nodes show again), any other node draws plainly.
void takeFilterAway(kova::Api& api, const std::shared_ptr<kova::Node>& node) {
    if (dynamic_cast<kova::RenderTexture*>(node.get())) {
        api.DetachDisplay(node);
        return;
    }
    makeShader(api, kNormalProgram.vsh, kNormalProgram.fsh)->bind(node);
}

void setThreshold(kova::Api& api, const nlohmann::json& data, double value) {
    auto sid = kova::record::text(data, "sid");
    if (!sid) return;
    if (auto shader = api.FindShader(*sid)) shader->setUniformFloat(kThreshold, shaderThreshold(value));
}

// filterFadeIn: delta grows by the frame time, threshold is delta / max; the tick that passes 1
// still sets it, then the timer stops.
void fadeInStep(kova::Api& api, kova::Timer& timer, double elapsed) {
    nlohmann::json& d = timer.userdata;
    const double max = kova::record::number(d, "max").value_or(0);
    const double delta = kova::record::number(d, "delta").value_or(0) + elapsed;
    const double threshold = delta / max;
    d["delta"] = native::numberToJson(delta);
    d["threshold"] = native::numberToJson(threshold);
    setThreshold(api, d, threshold);
    if (threshold > 1 || !(max > 0)) timer.stop();
}

// filterFadeOut: delta (the seconds left) shrinks by the frame time, threshold is delta / max; once
// it falls below 0 the timer stops and takes the filter away from the node nid, setting nothing.
void fadeOutStep(kova::Api& api, kova::Timer& timer, double elapsed) {
    nlohmann::json& d = timer.userdata;
    const double max = kova::record::number(d, "max").value_or(0);
    const double delta = kova::record::number(d, "delta").value_or(0) - elapsed;
    const double threshold = delta / max;
    d["delta"] = native::numberToJson(delta);
    d["threshold"] = native::numberToJson(threshold);
    if (threshold < 0 || !(max > 0)) {
        timer.stop();
        auto nid = kova::record::text(d, "nid");
        if (auto node = nid ? api.FindNode(*nid) : nullptr) takeFilterAway(api, node);
        return;
    }
    setThreshold(api, d, threshold);
}

void startFade(kova::Api& api, const char* kind, nlohmann::json data,
               void (*step)(kova::Api&, kova::Timer&, double)) {
    auto timer = kova::Timer::create(
        api, std::nullopt, 0.0, [&api, step](kova::Timer& t, double elapsed) { step(api, t, elapsed); }, true,
        std::nullopt, std::move(data));
    timer->kind = kind;
    timer->run();
}

void screenFilter(CommandContext& ctx, vm::Machine& vm) {
    kova::Api& api = ctx.api;
    const Args a(vm, "필터");
    const std::string id = a.text("아이디");
    const std::string type = a.text("타입", "좌우");
    const double seconds = a.numberOr("시간", 0.0, 0);
    if (id.empty() || type.empty()) return;

    std::shared_ptr<kova::Node> target = api.FindNode(id);
    if (!target) target = captureScreen(api, id);
    const Filter* filter = findFilter(type);
    if (!filter) return;

    const bool vertical = !filter->verticalVsh.empty() && a.text("방향") == "상하";
    auto shader = makeShader(api, vertical ? filter->verticalVsh : filter->files.vsh, filter->files.fsh);
    filter->uniforms(a, *shader);
    shader->bind(target);
    // A time of 0 or below, like one that is no number, shows the filter at once.
    if (!(seconds > 0)) {
        shader->setUniformFloat(kThreshold, 1.0);
        return;
    }
    startFade(api, kFadeIn,
              {{"delta", 0.0}, {"threshold", 0.0}, {"sid", native::textToJson(shader->id)}, {"max", seconds}},
              fadeInStep);
}

void removeScreenFilter(CommandContext& ctx, vm::Machine& vm) {
    kova::Api& api = ctx.api;
    const Args a(vm, "필터삭제");
    const std::string id = a.text("아이디");
    const double seconds = a.numberOr("시간", 0.0, 0);
    auto node = api.FindNode(id);
    if (!node || !node->shaderID) return;
    auto shader = api.FindShader(*node->shaderID);
    if (!shader) return;
    if (!(seconds > 0)) {
        takeFilterAway(api, node);
        return;
    }
    startFade(api, kFadeOut,
              {{"threshold", 1.0},
               {"nid", native::textToJson(id)},
               {"sid", native::textToJson(shader->id)},
               {"delta", seconds},
               {"max", seconds}},
              fadeOutStep);
}

kova::HandlerKinds::Kind fadeKind(kova::Api& api, void (*step)(kova::Api&, kova::Timer&, double)) {
    kova::HandlerKinds::Kind kind;
    kind.timer = [&api, step](const kova::HandlerDescriptor&) -> kova::Timer::Function {
        return [&api, step](kova::Timer& t, double elapsed) { step(api, t, elapsed); };
    };
    return kind;
}

}  // namespace

void registerFilterCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    handlers.set("HBX_SCREENFILTER", [&ctx](vm::Machine& m) { screenFilter(ctx, m); });
    handlers.set("HBX_REMOVESCREENFILTER", [&ctx](vm::Machine& m) { removeScreenFilter(ctx, m); });
    ctx.api.handlerKinds().add(kFadeIn, fadeKind(ctx.api, fadeInStep));
    ctx.api.handlerKinds().add(kFadeOut, fadeKind(ctx.api, fadeOutStep));
}

}  // namespace commands
