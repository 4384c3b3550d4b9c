/*
 * Stores listeners in one list per kind, plus a single text handler, and passes incoming events to
 * them. Touch, key and mouse dispatch raise delivering_, walk a list by index, lower it and call
 * endDelivery. Removal sets a flag, and flagged entries are erased once delivering_ is 0, so
 * indices and references held by a running loop stay valid. Listeners and text focus draw ids from
 * the same counter, which starts at 1 and leaves 0 to mean none.
 */
#include "engine/platform/InputDispatcher.h"

#include <algorithm>

namespace engine {

ListenerId InputDispatcher::addTouchListener(TouchListener listener) {
    Listener entry;
    entry.touch = std::move(listener);
    return add(Kind::Touch, std::move(entry));
}

ListenerId InputDispatcher::addTouchesListener(TouchesListener listener) {
    Listener entry;
    entry.touches = std::move(listener);
    return add(Kind::Touches, std::move(entry));
}

ListenerId InputDispatcher::addKeyListener(std::function<void(const KeyEvent&)> listener) {
    Listener entry;
    entry.key = std::move(listener);
    return add(Kind::Key, std::move(entry));
}

ListenerId InputDispatcher::addMouseListener(std::function<void(const MouseEvent&)> listener) {
    Listener entry;
    entry.mouse = std::move(listener);
    return add(Kind::Mouse, std::move(entry));
}

ListenerId InputDispatcher::add(Kind kind, Listener listener) {
    listener.id = nextId_++;
    list(kind).push_back(std::move(listener));
    return list(kind).back().id;
}

std::deque<InputDispatcher::Listener>& InputDispatcher::list(Kind kind) {
    switch (kind) {
    case Kind::Touch: return touchListeners_;
    case Kind::Touches: return touchesListeners_;
    case Kind::Key: return keyListeners_;
    case Kind::Mouse: break;
    }
    return mouseListeners_;
}

// Ids are unique across the lists, so at most one entry matches, and an unknown id changes
// nothing. Text focus is not in these lists and is given up through releaseTextFocus.
void InputDispatcher::removeListener(ListenerId id) {
    for (auto* listeners : {&touchListeners_, &touchesListeners_, &keyListeners_, &mouseListeners_})
        for (Listener& listener : *listeners)
            if (listener.id == id)
                listener.removed = anyRemoved_ = true;
    // During delivery the entry may own the very function that is running, so erasing it has to
    // wait for the dispatch to finish.
    if (delivering_ == 0)
        endDelivery();
}

// A fresh id per call makes the earlier holder's id stale: if A got 5 and B then got 6,
// releaseTextFocus(5) leaves B in place.
ListenerId InputDispatcher::setTextFocus(std::function<void(const TextEvent&)> handler) {
    focus_ = std::move(handler);
    focusId_ = nextId_++;
    return focusId_;
}

void InputDispatcher::releaseTextFocus(ListenerId id) {
    if (id != 0 && id == focusId_) {
        focus_ = nullptr;
        focusId_ = 0;
    }
}

bool InputDispatcher::deliverTouch(TouchPhase phase, const Touch& touch) {
    // Fixed before any handler runs, so listeners appended by a handler lie beyond the loop's end.
    std::size_t count = touchListeners_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Listener& listener = touchListeners_[i];
        if (listener.removed)
            continue;
        auto& claimed = listener.claimed;
        if (phase == TouchPhase::Began) {
            // removed is tested again because began may remove its own listener; that listener
            // then claims nothing and the touch goes on to the next one.
            if (!listener.touch.began || !listener.touch.began(touch) || listener.removed)
                continue;
            claimed.push_back(touch.id);
            // Without swallow the walk goes on, so several listeners can claim one touch. If A
            // does not swallow and B does, both claim it, and C after them is not asked.
            if (listener.touch.swallow)
                return true;
            continue;
        }
        auto at = std::find(claimed.begin(), claimed.end(), touch.id);
        if (at == claimed.end())
            continue;
        // The claim goes before the handler runs: the handler may dispatch more touches and change
        // claimed, which would invalidate the iterator. It also frees the id for a later touch.
        if (phase != TouchPhase::Moved)
            claimed.erase(at);
        const auto& handler = phase == TouchPhase::Moved   ? listener.touch.moved
                              : phase == TouchPhase::Ended ? listener.touch.ended
                                                           : listener.touch.cancelled;
        if (handler)
            handler(touch);
        // Applies even when the handler is unset, so a swallowing listener without a moved
        // function still holds back the moves of its touch.
        if (listener.touch.swallow)
            return true;
    }
    return false;
}

void InputDispatcher::dispatchTouches(TouchPhase phase, const std::vector<Touch>& touches) {
    // Stays raised across both loops, so a removal made by a touch handler erases nothing before
    // the touches listeners have run.
    ++delivering_;
    std::vector<Touch> rest;
    for (const Touch& touch : touches)
        if (!deliverTouch(phase, touch))
            rest.push_back(touch);
    // With touches 0 and 1 and 0 swallowed, the handlers get a vector of just touch 1; if both are
    // swallowed, they are not called.
    if (!rest.empty()) {
        std::size_t count = touchesListeners_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Listener& listener = touchesListeners_[i];
            const auto& handler = phase == TouchPhase::Began   ? listener.touches.began
                                  : phase == TouchPhase::Moved ? listener.touches.moved
                                  : phase == TouchPhase::Ended ? listener.touches.ended
                                                               : listener.touches.cancelled;
            if (!listener.removed && handler)
                handler(rest);
        }
    }
    --delivering_;
    endDelivery();
}

// The member pointer selects which function of the entry to call, so key and mouse events share
// one loop. removed is read at each step, which skips a listener that an earlier one has just
// removed.
template <typename Event>
void InputDispatcher::deliver(std::deque<Listener>& listeners, std::function<void(const Event&)> Listener::*handler,
                              const Event& event) {
    ++delivering_;
    std::size_t count = listeners.size();
    for (std::size_t i = 0; i < count; ++i)
        if (!listeners[i].removed && listeners[i].*handler)
            (listeners[i].*handler)(event);
    --delivering_;
    endDelivery();
}

void InputDispatcher::dispatchKey(const KeyEvent& event) { deliver(keyListeners_, &Listener::key, event); }

void InputDispatcher::dispatchMouse(const MouseEvent& event) { deliver(mouseListeners_, &Listener::mouse, event); }

void InputDispatcher::dispatchText(const TextEvent& event) {
    if (!focus_)
        return;
    auto handler = focus_;  // the handler may move the focus while it runs
    handler(event);
}

// A handler may dispatch another event: the inner call lowers delivering_ from 2 to 1 and returns
// here, and the outermost one does the erasing.
void InputDispatcher::endDelivery() {
    if (delivering_ > 0 || !anyRemoved_)
        return;
    for (auto* listeners : {&touchListeners_, &touchesListeners_, &keyListeners_, &mouseListeners_})
        std::erase_if(*listeners, [](const Listener& l) { return l.removed; });
    anyRemoved_ = false;
}

}  // namespace engine
