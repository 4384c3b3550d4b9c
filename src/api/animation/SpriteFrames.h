#pragma once
// The sprite frames ("스프라이트"): a timer shows the images <name><index>.png on a Sprite for the
// index s, then one step towards e each frame time, starting again at s past e. One pass ends on e
// (|s - e| + 1 firings); cycling goes on until stopped. The frames stop when the node is gone, when
// its onAnim is cleared, or when anything else changed its image.
//
// The timer (a generated id, interval f, repeating) keeps its whole state in its user data
//   {"texture": the engine texture the frames showed last, "index": the next index, "name",
//    "backward": e < s, "start": s, "end": e, "nodeId", "frameTime": f, "left": firings left or null}
// so a save stores it and restoreSpriteFrames starts it again (the stored callback kind
// "spriteFrameStep").
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace kova {

class Api;
class Sprite;
class Timer;

std::shared_ptr<Timer> startSpriteFrames(Sprite& sprite, const std::string& name, double start, double end,
                                         double frameTime, bool onePass);
// One firing of a sprite-frame timer.
void spriteFrameStep(Api& api, Timer& timer, double elapsed);
// The timer again from its saved user data, under the saved id (a generated one when none), running
// with the firings it had left. Texture names do not outlive the run that made them, so the
// texture the node shows now becomes the recorded one. Null (printed) when the data is not a
// sprite-frame record.
std::shared_ptr<Timer> restoreSpriteFrames(Api& api, const nlohmann::json& userdata,
                                           std::optional<std::string> id = std::nullopt);

}  // namespace kova
