#pragma once
// The game's command library "KovaLib". Its first open in a process takes over: every handler of
// the command table is registered again with the game's own context (fresh module state, the
// random source seeded again, "module/Animation" tried once), with the game's interface-layer z
// orders ("이미지" and "터치영역" 99, "텍스트" and "슬라이더" 99999999), unknown dialogue
// configurations shown as kFallbackTalk, and the extra handler
// HBX_IMAGEedit ("이미지" read under "이미지수정", z order 999999). Every open (the title's, at each
// of its runs) runs the library initialisation and then the title run's own steps (TitleRun.h).
#include <memory>

#include "commands/Replacement.h"

namespace kovalib {

inline constexpr const char* kLibraryName = "KovaLib";
inline constexpr double kImageZ = 99;
inline constexpr double kImageEditZ = 999999;
inline constexpr double kTextZ = 99999999;
// The talk configuration a line whose type names none shows as.
inline constexpr const char* kFallbackTalk = "혼잣말";

std::unique_ptr<commands::ReplacementLibrary> makeKovaLib(commands::CommandLibrary& engine);

}  // namespace kovalib
