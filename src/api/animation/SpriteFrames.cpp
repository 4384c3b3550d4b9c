/*
 * Shows numbered images on a sprite through a repeating timer. startSpriteFrames and
 * restoreSpriteFrames both prepare a State and pass it to runTimer; each firing then goes to
 * spriteFrameStep, which reads the record from the timer's user data, shows one image, advances
 * the index and writes the record back. The firings left are counted by the timer itself and
 * mirrored into the record.
 */
#include "api/animation/SpriteFrames.h"

#include <cmath>

#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/Timer.h"
#include "api/nodes/NodeRecord.h"
#include "api/nodes/Sprite.h"
#include "base/Log.h"
#include "native/JsonText.h"
#include "vm/values/Value.h"

namespace kova {
namespace {

using native::numberToJson;
using nlohmann::json;

struct State {
    double texture = 0, index = 0, start = 0, end = 0, frameTime = 0;
    bool backward = false;
    std::string name, nodeId;
    std::optional<double> left;
};

std::optional<State> readState(const json& data) {
    if (!data.is_object()) return std::nullopt;
    State s;
    const std::pair<const char*, double*> fields[] = {{"texture", &s.texture},
                                                      {"index", &s.index},
                                                      {"start", &s.start},
                                                      {"end", &s.end},
                                                      {"frameTime", &s.frameTime}};
    for (auto [key, out] : fields) {
        auto n = record::number(data, key);
        // NaN is refused because comparisons with it are false: the index would never count as
        // past the end.
        if (!n || std::isnan(*n)) return std::nullopt;
        *out = *n;
    }
    auto backward = record::flag(data, "backward");
    auto name = record::text(data, "name");
    auto nodeId = record::text(data, "nodeId");
    if (!backward || !name || !nodeId) return std::nullopt;
    s.backward = *backward;
    s.name = std::move(*name);
    s.nodeId = std::move(*nodeId);
    // An absent or null "left" means no limit. One that is present but no number rejects the
    // record, so that a damaged single pass does not turn into endless cycling.
    if (auto left = data.find("left"); left != data.end() && !left->is_null()) {
        s.left = record::number(data, "left");
        if (!s.left) return std::nullopt;
    }
    return s;
}

// The keys must match those readState looks for; a new field belongs in both.
json writeState(const State& s) {
    return {{"texture", numberToJson(s.texture)},
            {"index", numberToJson(s.index)},
            {"name", native::textToJson(s.name)},
            {"backward", s.backward},
            {"start", numberToJson(s.start)},
            {"end", numberToJson(s.end)},
            {"nodeId", native::textToJson(s.nodeId)},
            {"frameTime", numberToJson(s.frameTime)},
            {"left", s.left ? numberToJson(*s.left) : json(nullptr)}};
}

std::shared_ptr<Timer> runTimer(Api& api, const State& s, std::optional<std::string> id) {
    // The callback holds `api` by reference, so the Api has to outlive the timer.
    auto timer = Timer::create(
        api, id ? std::move(id) : std::optional(api.GetUUID()), vm::Value(s.frameTime),
        [&api](Timer& t, double elapsed) { spriteFrameStep(api, t, elapsed); }, true, s.left, writeState(s));
    timer->kind = handler_kind::kSpriteFrameStep;
    timer->run();
    return timer;
}

}  // namespace

std::shared_ptr<Timer> startSpriteFrames(Sprite& sprite, const std::string& name, double start, double end,
                                         double frameTime, bool onePass) {
    State s;
    s.texture = sprite.getTextureName();
    s.index = start;
    s.name = name;
    s.backward = end < start;
    s.start = start;
    s.end = end;
    s.nodeId = sprite.id;
    s.frameTime = frameTime;
    // Both ends are shown, hence the + 1: 0 to 5 takes 6 firings, and so does 5 to 0.
    if (onePass) s.left = std::fabs(start - end) + 1;
    return runTimer(sprite.api(), s, std::nullopt);
}

void spriteFrameStep(Api& api, Timer& timer, double) {
    auto s = readState(timer.userdata);
    if (!s) {
        base::logLine("sprite frame timer " + timer.id.value_or("") +
                      ": its data is not a sprite-frame record; it stops");
        timer.stop();
        return;
    }
    auto node = api.FindNode(s->nodeId);
    auto* sprite = dynamic_cast<Sprite*>(node.get());
    // Has to come before setSprite: the record still holds the texture of the previous firing, so
    // a difference means that something else changed the image.
    if (!sprite || !sprite->onAnim || sprite->getTextureName() != s->texture) {
        timer.stop();
        return;
    }
    sprite->setSprite(s->name + vm::numberText(s->index) + ".png");
    s->index += s->backward ? -1 : 1;
    // From 0 to 5, the index after 5 is 6 and goes back to 0; backward from 5 to 0, it reaches -1
    // and goes back to 5.
    if (s->backward ? s->index < s->end : s->index > s->end) s->index = s->start;
    s->texture = sprite->getTextureName();
    // The timer counts this firing once the step returns.
    if (timer.count) s->left = *timer.count - 1;
    timer.userdata = writeState(*s);
}

std::shared_ptr<Timer> restoreSpriteFrames(Api& api, const json& userdata, std::optional<std::string> id) {
    auto s = readState(userdata);
    if (!s) {
        base::logLine("sprite frame timer: the saved data is not a sprite-frame record; it does not run");
        return nullptr;
    }
    auto node = api.FindNode(s->nodeId);
    // Without such a sprite the timer is made all the same; a firing that still finds none stops
    // it.
    if (auto* sprite = dynamic_cast<Sprite*>(node.get())) s->texture = sprite->getTextureName();
    return runTimer(api, *s, std::move(id));
}

}  // namespace kova
