#pragma once
// A machine with modules kept in memory, captured console lines and a few test commands:
// 로그(v) appends to the variable "log", 멈춤 pauses the calling thread, 대기(시간) sleeps it,
// 값(값) returns its argument, 북마크이동(v) force-returns and redirects to a label,
// 새스레드(v) starts a thread at a macro from inside a handler.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "vm/Machine.h"

namespace vm {
inline void PrintTo(const Value& v, std::ostream* os) { *os << kindName(v.kind()) << " " << v.toText(); }
inline void PrintTo(RunResult r, std::ostream* os) {
    *os << (r == RunResult::Suspended ? "Suspended" : r == RunResult::Ended ? "Ended" : "Failed");
}
}  // namespace vm

struct VmFixture : ::testing::Test {
    vm::Machine vm;
    std::map<std::string, std::string> files;
    std::vector<std::string> printed;

    static constexpr const char* kLibdef = R"(#hbc 1
macro 로그
  handler T_LOG
end
macro 멈춤
  handler T_PAUSE
end
macro 대기
  handler T_SLEEP
end
macro 값
  handler T_RET
end
macro 북마크이동
  handler T_GOTO
end
macro 새스레드
  handler T_CALL
end
)";

    VmFixture() {
        vm.hooks.print = [this](const std::string& s) { printed.push_back(s); };
        vm.hooks.readModule = [this](const std::string& path) -> std::optional<std::string> {
            auto it = files.find(path);
            if (it == files.end()) return std::nullopt;
            return it->second;
        };
        vm.handlers.set("T_LOG", [](vm::Machine& m) {
            vm::Value cur = m.vars().get("log");
            std::string v = m.ARGU("로그", "v", vm::Value("")).toText();
            m.vars().set("log", cur.isNil() ? vm::Value(v) : vm::Value(cur.toText() + "," + v));
        });
        vm.handlers.set("T_PAUSE", [](vm::Machine& m) { m.vars().set("paused", m.stop()); });
        vm.handlers.set("T_SLEEP", [](vm::Machine& m) { m.sleep(m.ARGU("대기", "시간", 0.0).toNumber().value_or(0)); });
        vm.handlers.set("T_RET", [](vm::Machine& m) { m.returnValue(m.ARGU("값", "값", vm::Value())); });
        vm.handlers.set("T_GOTO", [](vm::Machine& m) {
            m._return();
            m.GotoBookmark(m.ARGU("북마크이동", "v", vm::Value("")).toText());
        });
        vm.handlers.set("T_CALL", [](vm::Machine& m) { m.call(m.ARGU("새스레드", "v", vm::Value("")).toText()); });
        vm.init();
        files["libdef.hbx"] = kLibdef;
        vm.OpenHBX("libdef.hbx");
    }

    void module(const std::string& path, const std::string& text) { files[path] = "#hbc 1\n" + text; }
    std::string log() const { return vm.vars().get("log").toText(); }
    bool printedLine(const std::string& s) const {
        for (const auto& p : printed)
            if (p.find(s) != std::string::npos) return true;
        return false;
    }
    int liveThreads() const {
        int n = 0;
        for (const auto& t : vm.loops()) n += t->alive ? 1 : 0;
        return n;
    }
};
