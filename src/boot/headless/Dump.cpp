/*
 * Takes a snapshot of the running player as one JSON object and writes it to a file. dumpState
 * calls one helper per part, each of which reads its source without changing it. Sources that do
 * not exist yet or are not used come as null pointers and turn into null or an empty container, so
 * the top-level keys are the same in each dump. The clock functions serve the dump's process
 * section and are open to other callers too.
 */
#include "boot/headless/Dump.h"

#include <sys/resource.h>

#include <algorithm>
#include <ctime>

#include "api/Api.h"
#include "api/Scene.h"
#include "api/Timer.h"
#include "api/media/SoundRegistry.h"
#include "api/nodes/Label.h"
#include "api/nodes/Node.h"
#include "api/nodes/Slider.h"
#include "api/nodes/Sprite.h"
#include "api/textwindow/Backlog.h"
#include "api/textwindow/Dialog.h"
#include "api/textwindow/DialogConfig.h"
#include "boot/PlayerGlobals.h"
#include "boot/RemoteScreen.h"
#include "native/StringFile.h"
#include "vm/Machine.h"
#include "vm/values/ValueJson.h"

namespace boot {

namespace {

using json = nlohmann::json;

json threads(const vm::Machine& machine) {
    json out = json::array();
    for (const auto& t : machine.loops()) {
        // Finished threads may still be in the list; only live ones are reported.
        if (!t->alive) continue;
        json frames = json::array();
        // Kept in stack order, so the last entry is the innermost frame, the same one that "at"
        // repeats below.
        for (const auto& f : t->frames) frames.push_back({{"macro", f.macro}, {"instruction", f.index}});
        json thread = {{"index", t->index},   {"macro", t->macro},  {"running", t->running},
                       {"sleep", t->sleep},   {"failed", t->failed}, {"frames", frames}};
        // Where it stands: the innermost frame.
        thread["at"] = t->frames.empty() ? json(nullptr)
                                         : json{{"macro", t->frames.back().macro}, {"instruction", t->frames.back().index}};
        out.push_back(std::move(thread));
    }
    return out;
}

json nodes(const kova::Api& api) {
    json out = json::array();
    for (const auto& n : api._regist_.Display.values()) {
        auto [x, y] = n->position();
        auto [w, h] = n->contentSize();
        // Stays null for a node that is not a sprite, and for a sprite whose path holds something
        // other than a string.
        json picture = nullptr;
        if (const auto* s = dynamic_cast<const kova::Sprite*>(n.get()))
            if (const auto* p = std::get_if<std::string>(&s->path)) picture = *p;
        json node = {{"id", n->id},           {"type", n->type},       {"x", x},
                     {"y", y},                {"width", w},            {"height", h},
                     {"visible", n->visible}, {"opacity", n->opacity}, {"picture", picture}};
        // "connect", "text" and "value" appear only on nodes that have them, so a reader must not
        // expect these keys on each entry.
        if (n->connect) node["connect"] = *n->connect;
        if (const auto* l = dynamic_cast<const kova::Label*>(n.get())) node["text"] = l->text;
        if (const auto* s = dynamic_cast<const kova::Slider*>(n.get())) node["value"] = s->getValue();
        out.push_back(std::move(node));
    }
    return out;
}

json timers(const kova::Api& api) {
    json out = json::array();
    // A timer without an id or interval keeps its place in the list, with null for what it lacks.
    for (const auto& t : api._regist_.Timers.values())
        out.push_back({{"id", t->id ? json(*t->id) : json(nullptr)}, {"interval", t->time ? json(*t->time) : json(nullptr)}});
    return out;
}

json dialogConfigs(const kova::Dialog& dialog) {
    json out = json::object();
    // An id whose record is empty is left out rather than written as null.
    for (const auto& [id, record] : dialog.configs)
        if (record) out[id] = record->toJson();
    return out;
}

// Each node's scale and opacity as the engine draws them now, while tweens run.
json drawn(const kova::Api& api) {
    json out = json::array();
    for (const auto& n : api._regist_.Display.values()) {
        auto [sx, sy] = n->scale();
        // This opacity is the engine node's, while nodes() reports the display object's own field;
        // the two can differ. It is null when the object has no engine node.
        out.push_back({{"id", n->id}, {"scale", {sx, sy}}, {"opacity", n->node ? json(n->node->opacity()) : json(nullptr)}});
    }
    return out;
}

json backlog(const kova::Backlog& b) {
    json entries = json::array();
    for (const auto& e : b.logdatas) entries.push_back({{"name", e.name ? json(*e.name) : json(nullptr)}, {"text", e.text}});
    json shown = json::array();
    // Empty label slots are skipped, so "shown" can be shorter than the container.
    for (const auto& l : b.labelContainer)
        if (l) shown.push_back({{"text", l->text}, {"y", l->position().second}});
    return {{"showing", b.isShowing}, {"entries", std::move(entries)}, {"shown", std::move(shown)}};
}

// Where each node sits among the layers and in touch order.
json layers(const kova::Api& api) {
    json out = json::array();
    for (const auto& n : api._regist_.Display.values())
        out.push_back({{"id", n->id}, {"z", n->zOrder}, {"touchPriority", n->touchPriority}});
    return out;
}

// Null stands for a level the registry cannot give, which keeps it apart from a real level of 0.
json level(std::optional<double> v) { return v ? json(*v) : json(nullptr); }

// Null when no music is set. "volume" is the value stored in the record, "level" what the registry
// reports at the time of the dump.
json music(const kova::SoundRegistry& sounds) {
    if (!sounds.BGM) return nullptr;
    const auto& m = *sounds.BGM;
    return {{"file", m.file}, {"loop", m.loop}, {"volume", m.volume}, {"level", level(sounds.musicLevel())}};
}

json effects(const kova::SoundRegistry& sounds) {
    json out = json::array();
    for (const auto& id : sounds.Sounds.ids()) {
        // Used without a check because the id has just come from the same registry.
        auto r = sounds.Sounds.find(id);
        out.push_back({{"id", id}, {"file", r->file}, {"loop", r->loop}, {"volume", r->volume},
                       {"level", level(sounds.audioLevel(r->audioId))}});
    }
    return out;
}

// User and system time of the whole process, all threads together; threadCpuSeconds covers just
// the calling thread.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](timeval v) { return static_cast<double>(v.tv_sec) + static_cast<double>(v.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

long peakResidentBytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux gives ru_maxrss in units of 1024 bytes.
    return u.ru_maxrss * 1024L;
}

json frameCpu(const std::vector<float>* ms) {
    // Without frames there is no mean or maximum: this return avoids a division by zero and back()
    // on an empty list.
    if (!ms || ms->empty()) return nullptr;
    // Sorted as a copy, so the caller's list stays in frame order.
    std::vector<float> sorted = *ms;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (float v : sorted) sum += v;
    // For 200 frames the index is 198, the second largest value; for a single frame it is 0, that
    // frame itself.
    const size_t p99 = std::min(sorted.size() - 1, sorted.size() * 99 / 100);
    // Strictly above: a frame of exactly 16 ms is not counted.
    const auto over = std::count_if(sorted.begin(), sorted.end(), [](float v) { return v > 16; });
    return {{"mean", sum / static_cast<double>(sorted.size())},
            {"p99", sorted[p99]},
            {"max", sorted.back()},
            {"over16", over}};
}

}  // namespace

double monotonicSeconds() {
    timespec t{};
    // This clock does not jump when the system time is set, but its start is arbitrary, so only
    // differences between two readings mean anything.
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

json dumpState(const DumpSources& s) {
    json variables = json::object();
    // The JSON object orders its keys by name, so dumps can be compared whatever order the
    // variables were set in.
    s.machine.vars().forEach([&](const std::string& k, const vm::Value& v) { variables[k] = vm::valueToJson(v); });
    json remote = nullptr;
    if (s.remote)
        remote = {{"current", !s.remote->logPanelForgotten()},
                  {"lines", s.remote->lines()},
                  {"progress", s.remote->progress()},
                  {"draws", s.remote->draws()}};
    // The library makes an object of a braced list only if each element is a pair that starts with
    // a string; one entry of another shape would turn the whole result into an array. The
    // json(...) wrappers give both branches of a conditional the same type.
    return {
        {"globals",
         {{"PROJ_TITLE", s.globals.PROJ_TITLE},
          {"IS_RELEASE", s.globals.IS_RELEASE},
          {"_FULLSCREEN", s.globals._FULLSCREEN},
          {"WIN_WIDTH", s.globals.WIN_WIDTH},
          {"WIN_HEIGHT", s.globals.WIN_HEIGHT}}},
        {"time", s.time},
        {"frames", s.frames},
        {"framesDrawn", s.framesDrawn},
        {"wallClock", s.api ? json(s.api->wallClock()) : json(nullptr)},
        {"window", {{"width", s.windowWidth}, {"height", s.windowHeight}, {"fullscreen", s.fullscreen}}},
        {"variables", std::move(variables)},
        {"threads", threads(s.machine)},
        {"nodes", s.api ? nodes(*s.api) : json::array()},
        {"layers", s.api ? layers(*s.api) : json::array()},
        {"drawn", s.api ? drawn(*s.api) : json::array()},
        {"timers", s.api ? timers(*s.api) : json::array()},
        {"music", s.sounds ? music(*s.sounds) : json(nullptr)},
        {"sounds", s.sounds ? effects(*s.sounds) : json::array()},
        {"dialogConfigs", s.dialog ? dialogConfigs(*s.dialog) : json::object()},
        {"keyHooks", s.api && s.api->scene() ? json(s.api->scene()->keyboards.ids()) : json::array()},
        {"gestureHooks", s.api && s.api->scene() ? json(s.api->scene()->touchGestures.ids()) : json::array()},
        {"backlog", s.backlog ? backlog(*s.backlog) : json(nullptr)},
        {"remote", std::move(remote)},
        {"browser", s.browser ? json(*s.browser) : json::array()},
        {"process",
         {{"monotonic", monotonicSeconds()},
          {"cpu", cpuSeconds()},
          {"firstDrawnAt", s.firstDrawnAt ? json(*s.firstDrawnAt) : json(nullptr)},
          {"peakResident", peakResidentBytes()},
          {"frameCpu", frameCpu(s.frameCpuMs)},
          {"slowestFrame", {{"wall", s.slowestFrameWall}, {"cpu", s.slowestFrameCpu}}}}},
    };
}

std::optional<std::string> writeDump(const std::string& path, const json& dump) {
    // Indents by one space and leaves non-ASCII text as UTF-8. With the replace handler, invalid
    // bytes in a script's string become U+FFFD; the default handler would throw and the dump would
    // be lost.
    return native::FILE_SaveString(path, dump.dump(1, ' ', false, json::error_handler_t::replace) + "\n");
}

}  // namespace boot
