/*
 * Runs callbacks on each tick or at fixed intervals, in ascending order of priority number.
 * entries_ is the sorted list that tick() walks, while added_ takes new entries until they can be
 * merged. During a tick, additions wait in added_ and removals only set a flag; both are applied
 * once the walk ends. Outside a tick they take effect at once.
 */
#include "engine/media/Scheduler.h"

#include <algorithm>

namespace engine {

Scheduler::Scheduler(std::size_t capacity) {
    entries_.reserve(capacity);
    added_.reserve(capacity);
}

ScheduleId Scheduler::schedule(Callback callback, int priority) {
    return add(std::move(callback), 0, priority);
}

ScheduleId Scheduler::scheduleInterval(Callback callback, float interval, int priority) {
    // A negative interval becomes 0, which tick() treats as a call on every tick.
    return add(std::move(callback), std::max(interval, 0.0f), priority);
}

ScheduleId Scheduler::add(Callback callback, float interval, int priority) {
    Entry entry;
    entry.id = nextId_++;
    entry.priority = priority;
    entry.interval = interval;
    entry.callback = std::move(callback);
    ScheduleId id = entry.id;
    added_.push_back(std::move(entry));
    // Added from inside a callback, the entry waits for the end of the tick and first runs in the
    // next one.
    if (!ticking_)
        mergeAdded();
    return id;
}

Scheduler::Entry* Scheduler::find(ScheduleId id) {
    // Casting const away is sound because this object, and so its entries, is not const here.
    return const_cast<Entry*>(static_cast<const Scheduler*>(this)->find(id));
}

const Scheduler::Entry* Scheduler::find(ScheduleId id) const {
    // Both lists are searched, so an entry scheduled during a tick can be paused or removed before
    // it is merged.
    for (const auto* list : {&entries_, &added_})
        for (const Entry& entry : *list)
            if (entry.id == id && !entry.removed)
                return &entry;
    return nullptr;
}

void Scheduler::unschedule(ScheduleId id) {
    if (Entry* entry = find(id)) {
        // Only marked while ticking: erasing could destroy the callback that is running and shift
        // the entries still to be visited.
        entry->removed = true;
        anyRemoved_ = true;
        if (!ticking_)
            dropRemoved();
    }
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&entries_, &added_})
        for (Entry& entry : *list)
            entry.removed = true;
    anyRemoved_ = true;
    if (!ticking_)
        dropRemoved();
}

void Scheduler::pause(ScheduleId id) {
    if (Entry* entry = find(id))
        entry->paused = true;
}

void Scheduler::resume(ScheduleId id) {
    if (Entry* entry = find(id))
        entry->paused = false;
}

bool Scheduler::isScheduled(ScheduleId id) const { return find(id) != nullptr; }

std::size_t Scheduler::size() const {
    std::size_t n = 0;
    for (const auto* list : {&entries_, &added_})
        for (const Entry& entry : *list)
            n += entry.removed ? 0 : 1;
    return n;
}

void Scheduler::tick(float dt) {
    ticking_ = true;
    // Callbacks append to added_, never to entries_, so references into entries_ stay valid.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        // Also skips an entry that an earlier callback removed or paused in this same tick.
        if (entry.removed || entry.paused)
            continue;
        if (entry.interval <= 0) {
            entry.callback(dt);
            continue;
        }
        entry.elapsed += dt;
        // Catches up on each whole interval and keeps the rest. With interval 0.5 and elapsed 1.25
        // the callback runs twice, each time with 0.5, and 0.25 stays. The flags are checked again
        // because the callback may remove or pause its own entry; after a pause, the time not yet
        // used remains in elapsed.
        while (entry.elapsed >= entry.interval && !entry.removed && !entry.paused) {
            entry.elapsed -= entry.interval;
            entry.callback(entry.interval);
        }
    }
    // Cleared after the walk, when no reference into entries_ is in use any more and the lists may
    // change.
    ticking_ = false;
    dropRemoved();
    mergeAdded();
}

void Scheduler::mergeAdded() {
    for (Entry& entry : added_) {
        if (entry.removed)
            continue;
        // Equal priorities keep scheduling order: insert after the last entry of the same priority.
        auto at = std::upper_bound(entries_.begin(), entries_.end(), entry.priority,
                                   [](int priority, const Entry& e) { return priority < e.priority; });
        // With priorities 0, 5, 9 in the list, a new 5 goes in just before the 9.
        entries_.insert(at, std::move(entry));
    }
    added_.clear();
}

void Scheduler::dropRemoved() {
    // Spares the scan of both lists on ticks in which nothing was removed.
    if (!anyRemoved_)
        return;
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    std::erase_if(added_, [](const Entry& e) { return e.removed; });
    anyRemoved_ = false;
}

}  // namespace engine
