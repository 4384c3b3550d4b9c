/*
 * Jitters a node around a fixed base position through a repeating timer that carries its state in
 * its user data. startTremble records the base, shakeStep adds up the time and picks a new offset
 * on each firing, and `end` puts the node back and frees it for another tremble.
 */
#include "api/animation/Tremble.h"

#include <cmath>

#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/Timer.h"
#include "api/nodes/Node.h"
#include "api/nodes/NodeRecord.h"
#include "base/Log.h"
#include "native/JsonText.h"

namespace kova {
namespace {

using nlohmann::json;

struct State {
    double elapsed = 0, bx = 0, by = 0, w = 0, d = 0;
    std::string nodeId;
};

std::optional<State> readState(const json& data) {
    if (!data.is_object()) return std::nullopt;
    State s;
    const std::pair<const char*, double*> fields[] = {
        {"elapsed", &s.elapsed}, {"bx", &s.bx}, {"by", &s.by}, {"w", &s.w}, {"d", &s.d}};
    for (auto [key, out] : fields) {
        auto n = record::number(data, key);
        if (!n || std::isnan(*n)) return std::nullopt;
        *out = *n;
    }
    auto id = record::text(data, "nodeId");
    if (!id) return std::nullopt;
    s.nodeId = std::move(*id);
    return s;
}

json writeState(const State& s) {
    using native::numberToJson;
    return {{"elapsed", numberToJson(s.elapsed)},     {"bx", numberToJson(s.bx)}, {"by", numberToJson(s.by)},
            {"nodeId", native::textToJson(s.nodeId)}, {"w", numberToJson(s.w)},   {"d", numberToJson(s.d)}};
}

std::shared_ptr<Timer> runTimer(Api& api, json data, std::optional<std::string> id) {
    auto timer = Timer::create(
        api, id ? std::move(id) : std::optional(api.GetUUID()), vm::Value(0.0),
        [&api](Timer& t, double elapsed) { shakeStep(api, t, elapsed); }, true, std::nullopt, std::move(data));
    timer->kind = handler_kind::kShakeStep;
    timer->run();
    return timer;
}

void end(Timer& timer, Node& node, const State& s) {
    timer.stop();
    node.setPosition(s.bx, s.by);
    node.isRunnVibe.reset();
}

}  // namespace

std::shared_ptr<Timer> startTremble(Node& node, double width, double seconds) {
    // A second tremble would take a displaced position as its base and leave the node there at its
    // end.
    if (node.isRunnVibe) return nullptr;
    node.isRunnVibe = true;
    const auto [bx, by] = node.position();
    return runTimer(node.api(), writeState({0, bx, by, width, seconds, node.id}), std::nullopt);
}

void shakeStep(Api& api, Timer& timer, double elapsed) {
    auto s = readState(timer.userdata);
    if (!s) {
        base::logLine("tremble timer " + timer.id.value_or("") + ": its data is not a tremble's; it stops");
        timer.stop();
        return;
    }
    s->elapsed += elapsed;
    // Stored before the returns below, so that skipped frames count. The other fields never
    // change, so one key is enough.
    timer.userdata["elapsed"] = native::numberToJson(s->elapsed);
    auto node = api.FindNode(s->nodeId);
    if (!node) {
        timer.stop();
        return;
    }
    // The time limit is not tested on such a frame: the tremble can outlast `d` and then ends on
    // the first firing without tweens.
    if (node->ActiveActions() > 0) return;
    if (!node->onAnim) {
        end(timer, *node, *s);
        return;
    }
    const double u = api.uniform(), v = api.uniform();
    // The offset starts from the base, not from the last position, so the node does not drift.
    // With w = 4, a u of 0, 0.5 or 1 gives bx - 2, bx or bx + 2.
    node->setPosition(s->bx + u * s->w - s->w / 2, s->by + v * s->w - s->w / 2);
    if (s->elapsed > s->d) end(timer, *node, *s);
}

std::shared_ptr<Timer> restoreTremble(Api& api, const json& userdata, std::optional<std::string> id) {
    auto s = readState(userdata);
    if (!s) {
        base::logLine("tremble timer: the saved data is not a tremble's; it does not run");
        return nullptr;
    }
    // The flag makes startTremble refuse this node. The base stays the recorded one, since the
    // node may have been saved while displaced.
    if (auto node = api.FindNode(s->nodeId)) node->isRunnVibe = true;
    return runTimer(api, writeState(*s), std::move(id));
}

}  // namespace kova
