#pragma once
// What the nodes of the running scene share: the flag that any change sets (the frame loop redraws
// only when it is set), the manager that steps their actions, if any, and the number of changes so far.
#include <cstdint>

namespace engine {

class ActionManager;

struct RedrawFlag {
    bool set = true;
    ActionManager* actions = nullptr;
    uint64_t changes = 0;
};

}  // namespace engine
