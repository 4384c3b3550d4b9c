#pragma once
// A timer: an id, an interval and a function, ticked once a frame by the global timer while it is
// registered (from `run` to `stop`). Its whole state is in its fields, so saves can store it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "vm/Value.h"

namespace kova {

class Api;

class Timer : public std::enable_shared_from_this<Timer> {
public:
    // Called with the timer and the seconds since its previous firing (or since `run`).
    using Function = std::function<void(Timer& timer, double elapsed)>;

    // The interval is a number or a numeric text; one that reads as neither leaves the timer unable
    // to run (printed at `run`). Nothing is registered until `run`.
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
    nlohmann::json userdata;
    double lastTime = 0;
    double realdt = 0;
    double dt = 0;

    // One tick of the global timer with the frame's length (the firing rule).
    void tick(double frameDt);

private:
    Api& api_;
};

// Ticks every registered timer once a frame, on one scheduler entry that is never stopped.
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
