#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

using ScheduleId = std::uint64_t;

// Calls its entries once per tick, lowest priority first, then in scheduling order. Entries may be
// added, removed, paused or resumed from inside a callback: removal takes effect at once, an entry
// added during a tick is first called on the next one. No allocation per tick while the entry count
// stays within the capacity given at construction.
class Scheduler {
public:
    using Callback = std::function<void(float dt)>;

    explicit Scheduler(std::size_t capacity = 256);

    // Called every tick with the tick's dt.
    ScheduleId schedule(Callback callback, int priority = 0);
    // Called once for every full interval that has elapsed (several times in one long tick), with
    // dt = interval; an interval of 0 or less means every tick with the tick's dt.
    ScheduleId scheduleInterval(Callback callback, float interval, int priority = 0);

    void unschedule(ScheduleId id);
    void unscheduleAll();
    void pause(ScheduleId id);
    void resume(ScheduleId id);
    bool isScheduled(ScheduleId id) const;
    std::size_t size() const;

    void tick(float dt);

private:
    struct Entry {
        ScheduleId id = 0;
        int priority = 0;
        float interval = 0;
        float elapsed = 0;
        bool paused = false;
        bool removed = false;
        Callback callback;
    };

    ScheduleId add(Callback callback, float interval, int priority);
    Entry* find(ScheduleId id);
    const Entry* find(ScheduleId id) const;
    void mergeAdded();
    void dropRemoved();

    std::vector<Entry> entries_;
    std::vector<Entry> added_;
    ScheduleId nextId_ = 1;
    bool ticking_ = false;
    bool anyRemoved_ = false;
};

}  // namespace engine
