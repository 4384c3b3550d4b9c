#pragma once
// One registration function per command family: each puts its HBX_ handlers into the registry (a
// later registration under a name rebinds it, as the replacement library does) and its storable
// callback kinds into the context's Api (HandlerKinds). Handlers capture the context by reference.
//
// Adding a family: a file <Family>Commands.cpp with register<Family>Commands, declared here and
// called from registerCommandFamilies; its handlers read arguments through Args.h.
#include "vm/HandlerRegistry.h"

namespace commands {

struct CommandContext;

// "기본값", "기본값해제".
void registerDefaultArgCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "멈춤", "대기", "북마크이동", "타이머", "타이머종료"; the kind timerMacro.
void registerFlowCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "저장변수적용", "전체화면전환", "게임종료".
void registerSettingsCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);

// Every family, in the order of the command table.
void registerCommandFamilies(vm::HandlerRegistry& handlers, CommandContext& ctx);

}  // namespace commands
