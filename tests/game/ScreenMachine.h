#pragma once
// A machine that runs the game's screens with the real parser, the real standard macro module
// and the real interpreter; every command handler only records its call, and the few whose
// answers steer the screens (slot checks, saves, waits, loads, click waits) keep a small model.
// Scenes that other parts of the game provide ("메인.hbx", "시나리오.hbx", the title's macro
// "이미지수정") are stood in for by modules kept in memory.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "GameModules.h"

namespace gametest {

struct Call {
    std::string command;
    std::map<std::string, std::string> args;
    bool has(const std::map<std::string, std::string>& want) const {
        for (const auto& [k, v] : want) {
            auto it = args.find(k);
            if (it == args.end() || it->second != v) return false;
        }
        return true;
    }
};

struct ScreenMachine : ::testing::Test {
    vm::Machine vm;
    std::vector<Call> calls;
    std::vector<std::string> printed;
    std::map<std::string, std::string> memory;  // logical scene name -> module text
    std::map<std::string, std::string> slots;   // slot number -> its date ("" for a slot without one)
    bool saveFails = false;
    bool savesUndated = false;
    int clickWaiter = 0;  // the thread waiting in 클릭대기

    ScreenMachine() {
        memory["타이틀매크로"] = "#hbc 1\nmacro 이미지수정\n  handler HBX_IMAGEedit\nend\n";
        memory["메인.hbx"] = "#hbc 1\nbody\n  set 타이틀실행 = 타이틀실행 + 1\nend\n";
        memory["시나리오.hbx"] = "#hbc 1\nbody\n  set 이야기실행 = 이야기실행 + 1\nend\n";
        vm.hooks.print = [this](const std::string& s) { printed.push_back(s); };
        vm.hooks.lookupFile = [this](const std::string& key) -> std::optional<std::string> {
            if (key.rfind("scene/", 0) != 0) return std::nullopt;
            std::string logical = key.substr(6);
            if (memory.count(logical)) return "mem/" + logical + ".hbc";
            if (auto rel = sceneFile(logical)) return *rel + ".hbc";
            return std::nullopt;
        };
        vm.hooks.readModule = [this](const std::string& path) -> std::optional<std::string> {
            if (path.rfind("mem/", 0) == 0) {
                auto it = memory.find(path.substr(4));
                if (it == memory.end()) return std::nullopt;
                return it->second;
            }
            if (path == "libdef.hbx") return readText(fs::path(KOVA_SOURCE_DIR) / "src/commands/libdef.hbx");
            return readText(gameDir() / fs::u8path(path));
        };
        vm.init();
        recordEveryCommand();
        vm.OpenHBX("libdef.hbx");
        vm.OpenHBX("타이틀매크로");
        vm.vars().set("타이틀실행", vm::Value(0.0));
        vm.vars().set("이야기실행", vm::Value(0.0));
    }

    // Opens a screen by its logical name and runs its body as the title or the drawer does.
    void open(const std::string& name) {
        vm.OpenHBX(name);
        vm.call(name);
    }
    void tap(const std::string& label) { vm.GotoBookmarkNewCall(label); }
    void gesture(const std::string& kind) {
        vm.vars().set("터치제스처.터치타입", vm::Value(kind));
        vm.call("saveges");
    }
    void advance(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) vm.update(1.0 / 60);
    }
    std::string var(const std::string& name) const { return vm.vars().get(name).toText(); }

    std::vector<Call> callsOf(const std::string& command) const {
        std::vector<Call> out;
        for (const auto& c : calls)
            if (c.command == command) out.push_back(c);
        return out;
    }
    bool called(const std::string& command, const std::map<std::string, std::string>& args = {}) const {
        for (const auto& c : calls)
            if (c.command == command && c.has(args)) return true;
        return false;
    }
    // The last call of a command with these arguments, by its "아이디" among others.
    std::string lastArg(const std::string& command, const std::string& id, const std::string& arg) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->command == command && it->has({{"아이디", id}})) {
                auto a = it->args.find(arg);
                return a == it->args.end() ? std::string("(none)") : a->second;
            }
        return "(no call)";
    }
    size_t mark() const { return calls.size(); }
    std::vector<std::string> commandsSince(size_t from) const {
        std::vector<std::string> out;
        for (size_t i = from; i < calls.size(); ++i) out.push_back(calls[i].command);
        return out;
    }

private:
    void recordEveryCommand() {
        auto libdef = readText(fs::path(KOVA_SOURCE_DIR) / "src/commands/libdef.hbx");
        ASSERT_TRUE(libdef);
        auto parsed = vm::parseModule(*libdef, "libdef.hbx");
        ASSERT_TRUE(std::holds_alternative<vm::Module>(parsed));
        std::vector<std::pair<std::string, std::string>> bound{{"HBX_IMAGEedit", "이미지수정"}};
        for (const auto& m : std::get<vm::Module>(parsed).macros)
            if (!m->code.empty() && m->code.front().body == vm::Instruction::Body::Handler)
                bound.emplace_back(m->code.front().name, m->name);
        for (const auto& [handler, command] : bound)
            vm.handlers.set(handler, [this, command = command](vm::Machine& m) { answer(m, command); });
    }

    void answer(vm::Machine& m, const std::string& command) {
        Call c{command, {}};
        const std::string prefix = command + ".";
        m.vars().forEach([&](const std::string& k, const vm::Value& v) {
            if (k.rfind(prefix, 0) == 0) c.args[k.substr(prefix.size())] = v.toText();
        });
        const std::string number = m.ARGU(command, "번호", vm::Value("")).toText();
        if (command == "저장체크") {
            c.args = {{"번호", number}};
            auto it = slots.find(number);
            m.vars().set("저장체크.결과", vm::Value(it == slots.end() ? 0.0 : 1.0));
            if (it != slots.end()) m.vars().set("저장체크.데이트", it->second.empty() ? vm::Value() : vm::Value(it->second));
            m.returnValue(vm::Value(it == slots.end() ? 0.0 : 1.0));
        } else if (command == "저장") {
            if (!saveFails) slots[number] = savesUndated ? "" : "2024-05-01 12:00:00";
        } else if (command == "대기") {
            m.sleep(m.ARGU(command, "시간", vm::Value(0.0)).toNumber().value_or(0));
        } else if (command == "불러오기") {
            m.stop();
        } else if (command == "클릭대기") {
            clickWaiter = m.stop();
        }
        calls.push_back(std::move(c));
    }
};

}  // namespace gametest
