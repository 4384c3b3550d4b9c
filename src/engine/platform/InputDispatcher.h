#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/platform/InputEvents.h"

namespace engine {

using ListenerId = std::uint64_t;

// Gets each touch on its own. A touch goes on to moved/ended/cancelled only for listeners whose
// began returned true; a swallowing listener that claims a touch keeps it from later listeners.
struct TouchListener {
    std::function<bool(const Touch&)> began;
    std::function<void(const Touch&)> moved;
    std::function<void(const Touch&)> ended;
    std::function<void(const Touch&)> cancelled;
    bool swallow = false;
};

// Gets the touches of an event together, less those that a touch listener swallowed.
struct TouchesListener {
    std::function<void(const std::vector<Touch>&)> began;
    std::function<void(const std::vector<Touch>&)> moved;
    std::function<void(const std::vector<Touch>&)> ended;
    std::function<void(const std::vector<Touch>&)> cancelled;
};

// Routes engine input events to listeners in registration order. Listeners may add or remove
// listeners while an event is delivered: a removed one gets nothing more, an added one gets the
// next event. Text events go to the one focus holder only.
class InputDispatcher {
public:
    ListenerId addTouchListener(TouchListener listener);
    ListenerId addTouchesListener(TouchesListener listener);
    ListenerId addKeyListener(std::function<void(const KeyEvent&)> listener);
    ListenerId addMouseListener(std::function<void(const MouseEvent&)> listener);
    void removeListener(ListenerId id);

    // Makes the handler the focus holder in place of any earlier one.
    ListenerId setTextFocus(std::function<void(const TextEvent&)> handler);
    // Gives up the focus if id still holds it.
    void releaseTextFocus(ListenerId id);
    bool hasTextFocus() const { return focusId_ != 0; }
    bool holdsTextFocus(ListenerId id) const { return id != 0 && id == focusId_; }

    void dispatchTouches(TouchPhase phase, const std::vector<Touch>& touches);
    void dispatchKey(const KeyEvent& event);
    void dispatchMouse(const MouseEvent& event);
    void dispatchText(const TextEvent& event);

private:
    struct Listener {
        ListenerId id = 0;
        bool removed = false;
        TouchListener touch;
        TouchesListener touches;
        std::function<void(const KeyEvent&)> key;
        std::function<void(const MouseEvent&)> mouse;
        std::vector<int> claimed;  // touch ids this touch listener took at began
    };
    enum class Kind { Touch, Touches, Key, Mouse };

    ListenerId add(Kind kind, Listener listener);
    std::deque<Listener>& list(Kind kind);
    bool deliverTouch(TouchPhase phase, const Touch& touch);  // true when swallowed
    template <typename Event>
    void deliver(std::deque<Listener>& listeners, std::function<void(const Event&)> Listener::*handler,
                 const Event& event);
    void endDelivery();

    // Deques keep element addresses while listeners are appended during delivery.
    std::deque<Listener> touchListeners_, touchesListeners_, keyListeners_, mouseListeners_;
    std::function<void(const TextEvent&)> focus_;
    ListenerId focusId_ = 0;
    ListenerId nextId_ = 1;
    int delivering_ = 0;
    bool anyRemoved_ = false;
};

}  // namespace engine
