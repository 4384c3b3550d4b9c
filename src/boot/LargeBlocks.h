#pragma once
#include <optional>
#include <string>

namespace boot {

// Pictures, their textures (which the software GL driver keeps in process memory) and decoded
// sounds come and go in blocks of megabytes. After the first such block is freed the C library
// would serve later ones from its heap, which keeps what was freed resident; this makes every
// block of a megabyte or more its own mapping, given back the moment it is freed. Call once at the
// start, before any thread. Gives the reason when the C library refuses.
std::optional<std::string> returnLargeBlocksWhenFreed();

}  // namespace boot
