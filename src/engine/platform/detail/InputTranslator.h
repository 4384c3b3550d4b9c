#pragma once
// Private to the engine's own sources (the frame loop feeds it), and to the tests of translation.
#include <cstdint>
#include <vector>

#include "engine/platform/InputDispatcher.h"

union SDL_Event;

namespace engine {

// Turns SDL events into engine input events, in design coordinates, for a dispatcher. Fingers and
// the left mouse button are touches; the left button is also reported as mouse button 0. Window
// size changes update the mapping.
class InputTranslator {
public:
    explicit InputTranslator(DesignMapping mapping = {});

    void setMapping(const DesignMapping& mapping) { mapping_ = mapping; }
    const DesignMapping& mapping() const { return mapping_; }

    // False for events that are not input.
    bool translate(const SDL_Event& event, InputDispatcher& dispatcher);

private:
    struct Finger {
        std::int64_t touchDevice;
        std::int64_t finger;
        int id;
    };

    int freeTouchId() const;
    void touch(InputDispatcher& dispatcher, TouchPhase phase, int id, float x, float y);
    void mouse(InputDispatcher& dispatcher, const SDL_Event& event);
    void finger(InputDispatcher& dispatcher, const SDL_Event& event);

    DesignMapping mapping_;
    std::vector<Finger> fingers_;
    bool mouseTouching_ = false;
};

}  // namespace engine
