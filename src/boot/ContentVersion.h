#pragma once
// The content version of a packaged game: a digest of its compiled modules (their paths below the
// folder and their bytes, in path order). Save slots carry it, so that a slot of another build is
// refused instead of resuming at instruction indices that moved.
#include <string>

namespace boot {

// Empty when the folder holds no module.
std::string contentVersion(const std::string& folder, const std::string& moduleExtension);

}  // namespace boot
