#pragma once
// The engine tests' temporary folder under the name and calls that other test programs know.
#include "engine/media/TempFolder.h"

namespace gfxtest {

struct TempDir : testing_support::TempFolder {
    std::string file(const std::string& name) const { return path(name); }
    std::string write(const std::string& name, const std::string& bytes) const {
        return testing_support::writeText(path(name), bytes);
    }
};

}  // namespace gfxtest
