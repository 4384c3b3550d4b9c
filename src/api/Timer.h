#pragma once
// A timer: an id, an interval and a function, ticked once a frame by the global timer while it is
// registered (from `run` to `stop`). Its whole state is in its fields, so saves can store it; the
// user data is JSON, which is its saved form as it stands.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "vm/values/Value.h"

namespace kova {

class Api;

class Timer : public std::enable_shared_from_this<Timer> {
public:
    // Called with the timer and the seconds since its previous firing (or since `run`).
    using Function = std::function<void(Timer& timer, double elapsed)>;

    // The interval is a number or a numeric text; one that reads as neither (NaN included) leaves the
    // timer unable to run: `run` prints a line and registers nothing, and a timer under the same id
    // goes on. Nothing is registered until `run`.
    static std::shared_ptr<Timer> create(Api& api, std::optional<std::string> id, const vm::Value& interval,
                                         Function func, std::optional<bool> rep = std::nullopt,
                                         std::optional<double> count = std::nullopt,
                                         nlohmann::json userdata = nlohmann::json::object());
    Timer(Api& api, std::optional<std::string> id, const vm::Value& interval, Function func,
          std::optional<bool> rep, std::optional<double> count, nlohmann::json userdata);

    // A generated id when it has none; playing; full interval; registered (replacing a timer under the id).
    void run();
    // Not playing; leaves the registry when the registry holds this timer under its id.
    void stop();

    std::optional<std::string> id;
    std::optional<double> time;  // interval in seconds; none when the given interval is not a number
    Function func;
    std::optional<bool> rep;
    std::optional<double> count;
    bool playing = false;
    nlohmann::json userdata;  // texts go in through native::textToJson, so that a save can write them
    double lastTime = 0;
    double realdt = 0;
    double dt = 0;
    // The HandlerDescriptor kind of `func` (HandlerKinds.h), set by its installer; empty: a save cannot keep it.
    std::string kind;

    // One tick of the global timer with the frame's length: the timer fires when the time left goes
    // strictly below 0, at most once, and the overshoot carries into the next period. A callback
    // that throws is printed; the count and repeat rules still apply to that firing.
    void tick(double frameDt);

private:
    Api& api_;
};

// Ticks every registered timer once a frame, in registration order, on one scheduler entry at
// frame_order::kGlobalTimer that is never stopped. Callbacks may run, stop and replace timers (their
// own included) during the tick: a timer stopped before its turn is not ticked, one registered
// during the tick is first ticked on the next frame. The tick allocates nothing of its own.
class GlobalTimer {
public:
    explicit GlobalTimer(Api& api);
    ~GlobalTimer();
    GlobalTimer(const GlobalTimer&) = delete;
    GlobalTimer& operator=(const GlobalTimer&) = delete;
    void run();
    // The per-frame tick: every registered timer in registration order, then reserved ids end.
    void tick(double dt);

private:
    Api& api_;
    std::uint64_t entry_ = 0;
};

}  // namespace kova
