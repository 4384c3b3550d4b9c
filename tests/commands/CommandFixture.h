#pragma once
// The command library over a real machine and display API on fixed 1/60 s frames: the machine's
// frame entry on the scheduler before the global timer, the library loaded and initialised, the
// real "libdef.hbx" of the source tree opened, modules kept in memory, printed lines captured.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "api/ApiFixture.h"
#include "api/FrameOrder.h"
#include "commands/Library.h"
#include "vm/Machine.h"

namespace vm {
inline void PrintTo(const Value& v, std::ostream* os) { *os << kindName(v.kind()) << " " << v.toText(); }
}  // namespace vm

namespace commandtest {

inline std::string readLibdef() {
    std::ifstream in(KOVA_LIBDEF_MODULE, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CommandTest : public apitest::ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        prepareApi();
        vm_ = std::make_unique<vm::Machine>();
        vm::Machine& m = *vm_;
        m.hooks.print = [this](const std::string& line) { printed.push_back(line); };
        m.hooks.readModule = [this](const std::string& path) -> std::optional<std::string> {
            auto it = files.find(path);
            if (it == files.end()) return std::nullopt;
            return it->second;
        };
        m.hooks.installFrameEntry = [this] {
            entry_ = scheduler_.schedule([this](float dt) { vm_->frameEntry(dt); }, kova::frame_order::kMachineFrameEntry);
        };
        library_ = std::make_unique<commands::CommandLibrary>(m, api(), services());
        library_->load();
        m.init();
        library_->init();
        files["libdef.hbx"] = readLibdef();
        m.OpenHBX("libdef.hbx");
        m.Awake();
        printed.clear();
    }
    void TearDown() override {
        if (entry_) scheduler_.unschedule(entry_);
        ApiTest::TearDown();
    }

    // Runs before the machine and the library are made: a fixture may give the Api a platform of its own.
    virtual void prepareApi() {}
    virtual commands::CommandLibrary::Services services() { return {}; }

    vm::Machine& vm() { return *vm_; }
    commands::CommandLibrary& library() { return *library_; }
    void module(const std::string& name, const std::string& text) { files[name] = "#hbc 1\n" + text; }
    // Opens the module and runs its body in a new thread, up to its first pause.
    void run(const std::string& name) { vm().call(name); }
    // A module of that body alone, run.
    void runBody(const std::string& body) {
        const std::string name = "body" + std::to_string(++bodies_) + ".hbx";
        module(name, "body\n" + body + "end\n");
        run(name);
    }
    vm::Value var(const std::string& name) const { return vm_->vars().get(name); }
    double num(const std::string& name) const { return var(name).toNumber().value_or(0); }
    bool printedLine(const std::string& part) const {
        for (const auto& p : printed)
            if (p.find(part) != std::string::npos) return true;
        return false;
    }
    int liveThreads() const {
        int n = 0;
        for (const auto& t : vm_->loops()) n += t->alive ? 1 : 0;
        return n;
    }

    std::map<std::string, std::string> files;
    std::vector<std::string> printed;

private:
    std::unique_ptr<vm::Machine> vm_;
    std::unique_ptr<commands::CommandLibrary> library_;
    std::uint64_t entry_ = 0;
    int bodies_ = 0;
};

}  // namespace commandtest
