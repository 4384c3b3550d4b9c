#pragma once
// The game's scene modules read from the source tree through the real module parser, and the
// media list beside them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "placeholders/MediaList.h"
#include "vm/module/ModuleParser.h"

namespace screentest {

namespace fs = std::filesystem;

inline fs::path gameFolder() { return fs::path(KOVA_SOURCE_DIR) / "game"; }

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline fs::path screenFile(const std::string& name) { return gameFolder() / "screens" / name; }

// The module, or a failure of the test that names the parser's error.
inline std::optional<vm::Module> loadScreen(const std::string& name) {
    const fs::path file = screenFile(name);
    if (!fs::exists(file)) {
        ADD_FAILURE() << file << " is missing";
        return std::nullopt;
    }
    auto parsed = vm::parseModule(readFile(file), file.string());
    if (auto* error = std::get_if<vm::ParseError>(&parsed)) {
        ADD_FAILURE() << error->text();
        return std::nullopt;
    }
    return std::get<vm::Module>(std::move(parsed));
}

inline const vm::MacroCode* macroOf(const vm::Module& m, const std::string& name) {
    return name.empty() ? m.body.get() : m.macro(name);
}

// The constant text an argument of an action is given, if it is one.
inline std::optional<std::string> constantArgument(const vm::Action& a, const std::string& argument) {
    for (const auto& arg : a.arguments)
        if (arg.name == argument && arg.value.op == vm::Expr::Op::Const && arg.value.constant.isText())
            return arg.value.constant.text();
    return std::nullopt;
}

// What an instruction does, in short: "call 이미지", "set $main", "label 게임시작", "markup 클릭",
// "text", "if", "goto %if_end_7".
inline std::string shape(const vm::Instruction& ins) {
    switch (ins.kind) {
        case vm::kStatement: return "set " + ins.name;
        case vm::kConditional: return "if";
        case vm::kLabel: return "label " + ins.name;
        case vm::kJump: return "goto " + ins.name;
        case vm::kCall: return ins.pre.empty() ? "handler " + ins.name : "call " + ins.pre.back().macro;
        case vm::kReturn: return "return";
        case vm::kHyperGoto: return "hyper " + ins.name;
        case vm::kText: return "text";
        case vm::kMarkup: return "markup " + ins.name;
    }
    return "?";
}

inline std::map<std::string, placeholders::MediaEntry> mediaList() {
    const fs::path file = gameFolder() / "media.list";
    auto parsed = placeholders::parseMediaList(readFile(file), file.string());
    if (auto* error = std::get_if<std::string>(&parsed)) {
        ADD_FAILURE() << *error;
        return {};
    }
    std::map<std::string, placeholders::MediaEntry> byPath;
    for (auto& e : std::get<std::vector<placeholders::MediaEntry>>(parsed)) byPath.emplace(e.path, e);
    return byPath;
}

// The scene modules of this share of the game.
inline const std::vector<std::string> kScreens = {
    "매크로 모음.hbx", "메인.hbx", "커서.hbx", "열기.hbx", "스킵.hbx", "종료.hbx", "용법.hbx", "제작.hbx",
    "공지.hbx",        "블웹.hbx", "트웹.hbx", "엔딩.hbx", "엔딩2.hbx", "일반.hbx",
};

}  // namespace screentest
