#pragma once
// The tremble ("떨림"): every frame the node is put at a random point of the w x w square centred on
// its base position, for d seconds, then back at the base. Frames in which the node runs engine
// tweens are skipped (the time still counts); the tremble ends early, back at the base, once the
// node's onAnim is cleared, and at once when the node is gone. A node trembles once at a time: its
// isRunnVibe is set from the start to the end.
//
// The timer (a generated id, interval 0, repeating) keeps its whole state in its user data
//   {"elapsed": seconds so far, "bx", "by": the base, "nodeId", "w": the width, "d": the seconds}
// so a save stores it and restoreTremble starts it again (the stored callback kind "shakeStep").
// Random numbers come from Api::uniform.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace kova {

class Api;
class Node;
class Timer;

// The running timer; null when the node trembles already.
std::shared_ptr<Timer> startTremble(Node& node, double width, double seconds);
// One firing of a tremble timer.
void shakeStep(Api& api, Timer& timer, double elapsed);
// The timer again from its saved user data, under the saved id (a generated one when none), running;
// the node, if it exists, counts as trembling. Null (printed) when the data is not a tremble's.
std::shared_ptr<Timer> restoreTremble(Api& api, const nlohmann::json& userdata,
                                      std::optional<std::string> id = std::nullopt);

}  // namespace kova
