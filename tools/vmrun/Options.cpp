/*
 * Turns the command line into an Options value in two stages: the arguments are read first, then
 * MODULES is resolved into a root folder and, for a single file, a default scene. A refusal with
 * an empty error leads the caller to the usage text, one with a message to that message, which is
 * how usage tells them apart.
 */
#include "Options.h"

#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;

namespace vmrun {

int usage(const std::string& error) {
    if (!error.empty()) {
        std::fprintf(stderr, "kova-vm: %s\n", error.c_str());
        return 2;
    }
    std::fprintf(stderr,
                 "usage: kova-vm [--scene NAME] [--line N] [--time SECONDS] [--writable DIR]\n"
                 "               [--save-state FILE --save-at SECONDS] [--load-state FILE] MODULES\n"
                 "  MODULES  a folder of module files (NAME.hbc or NAME) or one module file\n");
    return 2;
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    error.clear();
    Options o;
    std::string modules;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on to the option's value. For an option at the end it gives null, so no branch
        // matches and the last else refuses the line.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--scene" && (v = value())) o.scene = v;
        else if (a == "--line" && (v = value())) o.line = std::atoi(v);
        else if (a == "--time" && (v = value())) o.timeLimit = std::atof(v);
        else if (a == "--writable" && (v = value())) o.writable = v;
        else if (a == "--save-state" && (v = value())) o.saveState = v;
        else if (a == "--save-at" && (v = value())) o.saveAt = std::atof(v);
        else if (a == "--load-state" && (v = value())) o.loadState = v;
        else if (!a.empty() && a[0] != '-' && modules.empty()) modules = a;
        else return std::nullopt;
    }
    if (modules.empty()) return std::nullopt;

    std::error_code ec;
    o.root = modules;
    if (fs::is_regular_file(o.root, ec)) {
        // An explicit --scene wins over the file name, which keeps its extension.
        if (o.scene.empty()) o.scene = o.root.filename().string();
        o.root = o.root.parent_path();
        // A bare file name has an empty parent path, which is_directory would reject.
        if (o.root.empty()) o.root = ".";
    }
    if (!fs::is_directory(o.root, ec)) {
        error = modules + " is not a folder or module file";
        return std::nullopt;
    }
    if (o.scene.empty() && o.loadState.empty()) return std::nullopt;
    // saveAt starts at -1, so a state file without a save time is refused here.
    if (!o.saveState.empty() && o.saveAt < 0) return std::nullopt;
    return o;
}

}  // namespace vmrun
