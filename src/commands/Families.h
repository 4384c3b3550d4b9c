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
// "키입력", "키입력해제", "이전키입력막기", "터치제스처", "터치제스처해제", "변수트리거", "변수트리거해제";
// the kinds keyMacro, gestureMacro, triggerMacro, triggerCall, resumeKeyHooks and the machine's
// makeTriggerAction.
void registerHookCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "수변환", "현재환경", "엑셀", "소수점버림", "반올림", "타입체크", "문자열일부", "변수", "제이슨파싱", "랜덤", "시간정보".
void registerValueCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "저장", "저장체크", "저장삭제", "스크린샷", "불러오기".
void registerSaveCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "저장변수적용", "전체화면전환", "게임종료".
void registerSettingsCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);

// Every family, in the order of the command table.
void registerCommandFamilies(vm::HandlerRegistry& handlers, CommandContext& ctx);

}  // namespace commands
