#pragma once
// A project's own command library, built into the player in C++ and taken into service when the
// game opens a module that declares it (`library KovaLib`, docs/module-format.md). It registers
// the same family functions as the engine's library (Families.h) with a context of its own, so
// every handler name is rebound and a family added later is picked up without a change here.
#include <functional>
#include <memory>

namespace commands {

class CommandLibrary;

class ReplacementLibrary {
public:
    virtual ~ReplacementLibrary() = default;
    // Every open of its module; first: the first open in this process, which takes over.
    virtual void open(bool first) = 0;
};

// Makes a replacement over the engine's library, whose services (and machine and Api) it shares;
// the engine's library outlives it.
using ReplacementFactory = std::function<std::unique_ptr<ReplacementLibrary>(CommandLibrary& engine)>;

}  // namespace commands
