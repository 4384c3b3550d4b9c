#pragma once
// The command line of kova-vm (docs/vm-driver.md).
#include <filesystem>
#include <optional>
#include <string>

namespace vmrun {

struct Options {
    std::filesystem::path root;  // the folder of module files
    std::string scene;           // defaults to the file name when MODULES is one module file
    int line = 0;
    double timeLimit = 60;
    std::string writable;
    std::string saveState;
    double saveAt = -1;
    std::string loadState;
};

// Nothing when the command line cannot be used; error then says why, or is empty when only the
// usage can.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
// Prints the error, or the usage when there is none, to standard error; returns the exit status 2.
int usage(const std::string& error = {});

}  // namespace vmrun
