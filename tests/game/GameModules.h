#pragma once
// The game's scene modules as the player reads them: files of game/, parsed by the real parser,
// and a machine that opens them by logical name the way the file manifest leads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vm/Machine.h"
#include "vm/module/ModuleParser.h"

namespace gametest {

namespace fs = std::filesystem;

inline fs::path gameDir() { return fs::path(KOVA_SOURCE_DIR) / "game"; }

inline std::optional<std::string> readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The game file of a scene by its logical name ("로드.hbx", "scene/credit.hbx"), relative to game/.
inline std::optional<std::string> sceneFile(const std::string& logical) {
    for (const char* folder : {"screens", "drawer", "story"}) {
        fs::path rel = fs::path(folder) / fs::u8path(logical);
        if (fs::exists(gameDir() / rel)) return rel.generic_string();
    }
    return std::nullopt;
}

// A scene parsed whole, or the parser's message.
inline std::variant<vm::Module, std::string> parseScene(const std::string& logical) {
    auto rel = sceneFile(logical);
    if (!rel) return "no game file for " + logical;
    auto text = readText(gameDir() / fs::u8path(*rel));
    if (!text) return "cannot read " + *rel;
    auto parsed = vm::parseModule(*text, *rel);
    if (auto* e = std::get_if<vm::ParseError>(&parsed)) return e->text();
    return std::get<vm::Module>(std::move(parsed));
}

// What an instruction does, in one word or two: "set $pagefun", "if", "label up", "goto 로드체크하기",
// or the name of the macro a call enters (its outermost action).
inline std::string stepOf(const vm::Instruction& in) {
    switch (in.kind) {
        case vm::kStatement: return "set " + in.name;
        case vm::kConditional: return "if";
        case vm::kLabel: return "label " + in.name;
        case vm::kJump: return "goto " + in.name;
        case vm::kCall: return in.pre.empty() ? "handler " + in.name : in.pre.back().macro;
        case vm::kReturn: return "return";
        case vm::kHyperGoto: return "hyper " + in.name;
        case vm::kText: return "text";
        case vm::kMarkup: return "markup " + in.name;
    }
    return "?";
}

inline std::vector<std::string> stepsOf(const vm::MacroCode& code) {
    std::vector<std::string> out;
    for (const auto& in : code.code) out.push_back(stepOf(in));
    return out;
}

}  // namespace gametest
