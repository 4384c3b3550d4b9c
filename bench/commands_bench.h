#pragma once
// The command library over a machine and a display API on an offscreen window, with the real
// "libdef.hbx" opened and modules kept in memory, for benchmarks.
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "api/FrameOrder.h"
#include "api_bench.h"
#include "commands/Library.h"
#include "vm/Machine.h"

// Global operator new calls so far (api_keyframes_allocations.cpp).
std::size_t allocationCount();

namespace commandbench {

struct CommandBench : apibench::ApiBench {
    vm::Machine vm;
    commands::CommandLibrary library{vm, api};
    std::map<std::string, std::string> files;
    std::uint64_t entry = 0;

    CommandBench() {
        vm.hooks.print = [](const std::string&) {};
        vm.hooks.readModule = [this](const std::string& path) -> std::optional<std::string> {
            auto it = files.find(path);
            if (it == files.end()) return std::nullopt;
            return it->second;
        };
        vm.hooks.installFrameEntry = [this] {
            entry = scheduler.schedule([this](float dt) { vm.frameEntry(dt); }, kova::frame_order::kMachineFrameEntry);
        };
        library.load();
        vm.init();
        library.init();
        std::ifstream in(KOVA_LIBDEF_MODULE, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        files["libdef.hbx"] = text.str();
        vm.OpenHBX("libdef.hbx");
        vm.Awake();
    }
    ~CommandBench() {
        if (entry) scheduler.unschedule(entry);
    }
    void module(const std::string& name, const std::string& text) {
        files[name] = "#hbc 1\n" + text;
        vm.OpenHBX(name);
    }
};

}  // namespace commandbench
