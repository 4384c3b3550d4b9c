/*
 * Counts timers down by the frame's length and calls their functions when the interval runs out.
 * The global timer's scheduler entry drives this: on a frame it walks the registry and ticks the
 * timers that are playing, and run and stop put a timer into that registry and take it out. Stop
 * also clears the playing flag, which the walk checks, so a timer stopped earlier in the same
 * frame stays silent.
 */
#include "api/Timer.h"

#include <cmath>

#include "api/Api.h"
#include "api/FrameOrder.h"
#include "base/Log.h"
#include "engine/media/Scheduler.h"
#include "vm/TryCatch.h"

namespace kova {
namespace {

std::optional<double> intervalOf(const vm::Value& v) {
    auto n = v.toNumber();
    if (n && std::isnan(*n)) return std::nullopt;
    return n;
}

}  // namespace

std::shared_ptr<Timer> Timer::create(Api& api, std::optional<std::string> id, const vm::Value& interval,
                                     Function func, std::optional<bool> rep, std::optional<double> count,
                                     nlohmann::json userdata) {
    return std::make_shared<Timer>(api, std::move(id), interval, std::move(func), rep, count, std::move(userdata));
}

Timer::Timer(Api& api, std::optional<std::string> timerId, const vm::Value& interval, Function f,
             std::optional<bool> repeat, std::optional<double> n, nlohmann::json data)
    : id(std::move(timerId)), time(intervalOf(interval)), func(std::move(f)), rep(repeat), count(n),
      userdata(data.is_null() ? nlohmann::json::object() : std::move(data)), api_(api) {}

void Timer::run() {
    if (!time) {
        base::logLine("timer " + id.value_or("(no id)") + ": the interval is not a number; the timer does not run");
        return;
    }
    // A generated id stays with the timer, so a later run registers it under the same one.
    if (!id) id = api_.GetUUID();
    playing = true;
    lastTime = *time;
    realdt = 0;
    api_.RegistTimer(shared_from_this());
}

void Timer::stop() {
    playing = false;
    api_.UnregistTimer(*this);
}

void Timer::tick(double frameDt) {
    if (!time) return;
    lastTime -= frameDt;
    realdt += frameDt;
    dt = frameDt;
    if (!(lastTime < 0)) return;
    // Time left and elapsed time are settled before the call, so a callback that runs the timer
    // again keeps its fresh start. With interval 1 and frames of 0.4 the timer fires at 1.2 and
    // has 0.8 left.
    lastTime += *time;
    const double r = realdt;
    realdt = 0;
    if (func) vm::Try([&] { func(*this, r); }, vm::Catch([](const std::string& message) { base::logLine(message); }));
    if (count) {
        *count -= 1;
        if (*count == 0) stop();
    }
    if (rep && !*rep) stop();
}

GlobalTimer::GlobalTimer(Api& api) : api_(api) { run(); }

GlobalTimer::~GlobalTimer() {
    if (entry_) api_.scheduler().unschedule(entry_);
}

void GlobalTimer::run() {
    // A nonzero entry means already scheduled; a second entry would tick the timers twice a frame.
    if (entry_) return;
    entry_ = api_.scheduler().schedule([this](float dt) { tick(dt); }, frame_order::kGlobalTimer);
}

void GlobalTimer::tick(double dt) {
    api_._regist_.Timers.forEach([dt](const std::shared_ptr<Timer>& t) {
        if (t->playing) t->tick(dt);
    });
    api_.idGenerator().frameEnded();
}

}  // namespace kova
