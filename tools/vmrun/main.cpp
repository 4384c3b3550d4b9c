// kova-vm: runs a scene of a folder of compiled modules in the script machine, headless, in fixed
// steps of 1/60 s, and prints the variable store as one JSON object. See docs/vm-driver.md.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "TestHandlers.h"
#include "native/PersistentStore.h"
#include "native/StringFile.h"
#include "vm/Machine.h"
#include "vm/Manifest.h"
#include "vm/PersistentVariables.h"
#include "vm/ValueJson.h"
#include "vm/VmState.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string modules;  // folder or single module file
    std::string scene;
    int line = 0;
    double timeLimit = 60;
    std::string writable;
    std::string saveState;
    double saveAt = -1;
    std::string loadState;
};

int usage() {
    std::fprintf(stderr,
                 "usage: kova-vm [--scene NAME] [--line N] [--time SECONDS] [--writable DIR]\n"
                 "               [--save-state FILE --save-at SECONDS] [--load-state FILE] MODULES\n"
                 "  MODULES  a folder of module files (NAME.hbc or NAME) or one module file\n");
    return 2;
}

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--scene" && (v = value())) o.scene = v;
        else if (a == "--line" && (v = value())) o.line = std::atoi(v);
        else if (a == "--time" && (v = value())) o.timeLimit = std::atof(v);
        else if (a == "--writable" && (v = value())) o.writable = v;
        else if (a == "--save-state" && (v = value())) o.saveState = v;
        else if (a == "--save-at" && (v = value())) o.saveAt = std::atof(v);
        else if (a == "--load-state" && (v = value())) o.loadState = v;
        else if (!a.empty() && a[0] != '-' && o.modules.empty()) o.modules = a;
        else return false;
    }
    return !o.modules.empty();
}

bool liveThreads(const vm::Machine& m) {
    for (const auto& t : m.loops())
        if (t->alive && !t->failed) return true;
    return false;
}

bool saveTo(const vm::Machine& m, const std::string& path) {
    auto [state, map] = vm::getState(m);
    nlohmann::json j = vm::stateToJson(state);
    if (auto err = native::FILE_SaveString(path, j.dump(1))) {
        std::fprintf(stderr, "kova-vm: %s\n", err->c_str());
        return false;
    }
    return true;
}

bool restoreFrom(vm::Machine& m, const std::string& path) {
    auto text = native::FILE_LoadString(path);
    if (!text) {
        std::fprintf(stderr, "kova-vm: cannot read %s\n", path.c_str());
        return false;
    }
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        std::fprintf(stderr, "kova-vm: %s is not JSON\n", path.c_str());
        return false;
    }
    auto parsed = vm::stateFromJson(j);
    if (auto* err = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "kova-vm: %s: %s\n", path.c_str(), err->c_str());
        return false;
    }
    auto r = vm::setState(m, std::get<vm::VmState>(parsed));
    if (!r.ok()) {
        std::fprintf(stderr, "kova-vm: %s: %s\n", path.c_str(), r.error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parseOptions(argc, argv, opt)) return usage();

    fs::path root = opt.modules;
    if (fs::is_regular_file(root)) {
        if (opt.scene.empty()) opt.scene = root.filename().string();
        root = root.parent_path();
        if (root.empty()) root = ".";
    }
    if (!fs::is_directory(root)) {
        std::fprintf(stderr, "kova-vm: %s is not a folder or module file\n", opt.modules.c_str());
        return 2;
    }
    if (opt.scene.empty() && opt.loadState.empty()) return usage();
    if (!opt.saveState.empty() && opt.saveAt < 0) return usage();

    vm::Machine machine;
    auto readModule = [root](const std::string& path) -> std::optional<std::string> {
        if (path.empty() || path.find("..") != std::string::npos) return std::nullopt;
        std::error_code ec;
        for (const std::string& candidate : {path + ".hbc", path})
            if (fs::is_regular_file(root / candidate, ec)) return native::FILE_LoadString((root / candidate).string());
        return std::nullopt;
    };
    // Every module the machine read, so that one that did not parse fails the run at its end.
    std::vector<std::string> modulesRead;
    machine.hooks.readModule = [&](const std::string& path) {
        auto text = readModule(path);
        if (text && std::find(modulesRead.begin(), modulesRead.end(), path) == modulesRead.end())
            modulesRead.push_back(path);
        return text;
    };
    machine.hooks.addText = [](vm::Machine& m, const std::vector<std::string>& chars) {
        std::string s;
        for (const auto& c : chars) s += c;
        m.print("text: " + s);
    };
    machine.hooks.addMarkup = [](vm::Machine& m, const std::string& name, const std::vector<std::string>& args) {
        std::string s = "markup: " + name;
        for (const auto& a : args) s += " " + a;
        m.print(s);
    };
    machine.hooks.registAnimation = [&machine](const vm::AnimationRecord& a) {
        machine.print("animation registered (line " + std::to_string(a.ln) + ")");
    };

    // The run-scene sequence, as far as the machine goes.
    vm::FileManifest files;
    if (auto text = native::FILE_LoadString((root / "files.json").string())) {
        auto parsed = vm::FileManifest::parse(*text);
        if (auto* err = std::get_if<std::string>(&parsed)) std::fprintf(stderr, "kova-vm: %s\n", err->c_str());
        else files = std::get<vm::FileManifest>(parsed);
    }
    machine.hooks.lookupFile = [&files](const std::string& key) { return files.lookup(key); };
    machine.init();

    std::unique_ptr<native::PersistentStore> store;
    std::unique_ptr<vm::PersistentVariables> persistent;
    if (!opt.writable.empty()) {
        std::error_code ec;
        fs::create_directories(opt.writable, ec);
        if (ec || !fs::is_directory(opt.writable, ec)) {
            std::fprintf(stderr, "kova-vm: cannot make the writable folder %s: %s\n", opt.writable.c_str(),
                         ec ? ec.message().c_str() : "a file is in the way");
            return 1;
        }
        store = std::make_unique<native::PersistentStore>(opt.writable + "/UserDefault.data");
        persistent = std::make_unique<vm::PersistentVariables>(*store, opt.writable);
        persistent->load(machine);
    }

    DriverClock clock;
    registerTestHandlers(machine, clock);
    machine.Awake();
    if (readModule("libdef.hbx")) machine.call("libdef.hbx");

    int start = 1;
    if (!opt.loadState.empty()) {
        if (!restoreFrom(machine, opt.loadState)) return 1;
    } else if (opt.line > 1) {
        std::optional<std::string> text = readModule(opt.scene);
        if (auto packaged = files.lookup("scene/" + opt.scene)) text = native::FILE_LoadString((root / *packaged).string());
        if (!text) {
            std::fprintf(stderr, "kova-vm: cannot read %s to map line %d\n", opt.scene.c_str(), opt.line);
            return 1;
        }
        start = std::max(1, vm::startIndexForLine(*text, opt.line));
    }
    bool failed = false;
    if (opt.loadState.empty()) {
        machine.call(opt.scene, start);
        if (!machine.macro(opt.scene)) {
            std::fprintf(stderr, "kova-vm: the scene %s could not be opened\n", opt.scene.c_str());
            failed = true;
        }
    }

    constexpr double kStep = 1.0 / 60.0;
    bool saved = opt.saveState.empty();
    auto saveIfDue = [&] {
        if (saved || clock.now < opt.saveAt - 1e-9) return;
        saved = true;
        if (!saveTo(machine, opt.saveState)) std::exit(1);
    };
    saveIfDue();
    while (liveThreads(machine) && clock.now < opt.timeLimit - 1e-9) {
        clock.now += kStep;
        machine.frameEntry(kStep);
        wakeDueThreads(machine, clock);
        saveIfDue();
    }
    if (persistent) {
        persistent->VarFlush();
        if (persistent->dirty()) {
            std::fprintf(stderr, "kova-vm: the persistent variables could not be saved\n");
            failed = true;
        }
    }
    for (const auto& path : modulesRead) {
        try {
            machine.loadModule(path);  // the cached module, or the error again
        } catch (const vm::ScriptError& e) {
            std::fprintf(stderr, "kova-vm: a module did not load: %s\n", e.what());
            failed = true;
        }
    }

    nlohmann::json out = nlohmann::json::object();
    machine.vars().forEach([&](const std::string& k, const vm::Value& v) { out[k] = vm::valueToJson(v); });
    std::cout << out.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return failed ? 1 : 0;
}
