#pragma once
// The story scene as the player reads it: parsed once by the real module parser, with the shape
// table that lists, for every instruction written so far, its kind, command and talk line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "vm/module/Instruction.h"
#include "vm/module/ModuleParser.h"

namespace gametest {

inline std::string sourcePath(const std::string& relative) { return std::string(KOVA_SOURCE_DIR) + "/" + relative; }

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ShapeRow {
    int number = 0;
    std::string kind;     // "call", "set", "text" or "markup"
    std::string command;  // the command, the variable a statement sets, or the markup
    std::string detail;   // a talk line's type, the value set, "줄바꿈", or the markup's arguments joined by '|'
    int count = 0;        // a talk line's box, or the letters of a direct text
};

inline std::vector<ShapeRow> readShape(const std::string& path) {
    std::vector<ShapeRow> rows;
    std::istringstream in(readFile(path));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            f.push_back(line.substr(start, tab - start));
        f.push_back(line.substr(start));
        f.resize(5);
        rows.push_back({std::stoi(f[0]), f[1], f[2], f[3], f[4].empty() ? 0 : std::stoi(f[4])});
    }
    return rows;
}

inline const std::string kStoryFile = "game/story/시나리오.hbx";

// The module, parsed once for the whole test program.
inline const vm::Module& storyModule() {
    static const std::shared_ptr<const vm::Module> module = [] {
        auto parsed = vm::parseModule(readFile(sourcePath(kStoryFile)), kStoryFile);
        if (auto* e = std::get_if<vm::ParseError>(&parsed)) {
            ADD_FAILURE() << e->text();
            return std::make_shared<const vm::Module>();
        }
        return std::make_shared<const vm::Module>(std::move(std::get<vm::Module>(parsed)));
    }();
    return *module;
}

// The command a call instruction enters: its last action.
inline std::string commandOf(const vm::Instruction& ins) {
    return ins.kind == vm::kCall && !ins.pre.empty() ? ins.pre.back().macro : std::string();
}

inline const vm::CallArgument* argument(const vm::Instruction& ins, const std::string& name) {
    if (ins.pre.empty()) return nullptr;
    for (const auto& a : ins.pre.back().arguments)
        if (a.name == name) return &a;
    return nullptr;
}

// A literal argument value, or nothing when the argument is absent or computed.
inline const vm::Value* literal(const vm::Instruction& ins, const std::string& name) {
    const auto* a = argument(ins, name);
    return a && a->value.op == vm::Expr::Op::Const ? &a->value.constant : nullptr;
}

inline std::string textArgument(const vm::Instruction& ins, const std::string& name) {
    const auto* v = literal(ins, name);
    return v && v->isText() ? v->text() : std::string();
}

}  // namespace gametest
