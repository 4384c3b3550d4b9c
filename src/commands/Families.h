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
// "이미지", "이미지로딩", "메모리최적화"; the kind imageLink.
void registerImageCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "텍스트".
void registerTextCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "노드", "삭제", "화면초기화", "노드정보"; the kind deleteAfterEffect.
void registerNodeCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "비디오".
void registerVideoCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "터치영역", "이전터치막기"; the kinds areaLink, swallow and resumeGestures.
void registerTouchCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "슬라이더", "슬라이더값".
void registerSliderCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "입력필드", "입력필드가져오기".
void registerInputFieldCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "애니메이션", "애니메이션중지", "사용자애니메이션".
void registerAnimationCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "필터", "필터삭제"; the kinds filterFadeIn and filterFadeOut.
void registerFilterCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "전환"; the kind transitionStep.
void registerTransitionCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "멈춤", "대기", "북마크이동", "타이머", "타이머종료"; the kind timerMacro.
void registerFlowCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "키입력", "키입력해제", "이전키입력막기", "터치제스처", "터치제스처해제", "변수트리거", "변수트리거해제";
// the kinds keyMacro, gestureMacro, triggerMacro, triggerCall, resumeKeyHooks and the machine's
// makeTriggerAction.
void registerHookCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "수변환", "현재환경", "엑셀", "소수점버림", "반올림", "타입체크", "문자열일부", "변수", "제이슨파싱", "랜덤", "시간정보".
void registerValueCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "효과음", "효과음끄기", "배경음", "배경음끄기", "배경음볼륨"; the kinds soundFadeIn, soundFadeOut,
// musicFadeIn, musicFadeOut.
void registerSoundCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "독백", "대화", "대사지우기", "클릭대기"; the kind resumeThread.
void registerDialogueCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "대사창수정".
void registerDialogConfigCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "대사넘김", "빨리감기", "빨리감기시작", "빨리감기중단", "자동읽기시작", "자동읽기중단", "대사창끄기",
// "대사창켜기", "백로그", "백로그설정", "백로그숨김", "백로그초기화".
void registerReadingCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "저장", "저장체크", "저장삭제", "스크린샷", "불러오기".
void registerSaveCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "저장변수적용", "전체화면전환", "게임종료".
void registerSettingsCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "로그", "브라우저", "광고", "벙글광고초기화", "벙글광고표기", "로컬푸시", "확장파일검사", "확장파일다운로드",
// "확장파일마운트", "진동"; the device side's two answers (DeviceBridge::setAnswers); the kinds
// adEndCall and deviceWaitResume.
void registerDeviceCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);
// "인터넷연결".
void registerWebCommands(vm::HandlerRegistry& handlers, CommandContext& ctx);

// Every family, in the order of the command table.
void registerCommandFamilies(vm::HandlerRegistry& handlers, CommandContext& ctx);

}  // namespace commands
