/*
 * Translates an SDL key code in two stages: letters, digits and F1 to F12 are contiguous runs
 * shifted by arithmetic, and the remaining keys go through a switch. No state is kept, so the same
 * code gives the same index on press and release.
 */
#include "engine/platform/detail/SdlKeyCodes.h"

#include <SDL_keycode.h>

namespace engine {
namespace {

// Works only while the enumerators after first stay consecutive and in SDL's order. Reordering
// KeyCode inside a run would silently give wrong keys.
KeyCode offset(KeyCode first, std::int32_t delta) {
    return static_cast<KeyCode>(static_cast<int>(first) + static_cast<int>(delta));
}

}  // namespace

KeyCode keyCodeFromSdl(std::int32_t key) {
    // SDL codes a letter key by its lower-case character: d is 100 - 97 = 3, the third index after
    // CapitalA.
    if (key >= SDLK_a && key <= SDLK_z)
        return offset(KeyCode::CapitalA, key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return offset(KeyCode::Digit0, key - SDLK_0);
    // SDL numbers F13 and up apart from this run, so they end in None.
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return offset(KeyCode::F1, key - SDLK_F1);
    switch (key) {
    case SDLK_PAUSE: return KeyCode::Pause;
    case SDLK_SCROLLLOCK: return KeyCode::ScrollLock;
    case SDLK_PRINTSCREEN: return KeyCode::Print;
    case SDLK_SYSREQ: return KeyCode::SysReq;
    // Android's Back button arrives as SDLK_AC_BACK, so a handler for Escape serves both.
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_CAPSLOCK: return KeyCode::CapsLock;
    // Left and right modifiers keep separate indices, the left one taking the plain name.
    case SDLK_LSHIFT: return KeyCode::Shift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::Ctrl;
    case SDLK_RCTRL: return KeyCode::RightCtrl;
    case SDLK_LALT: return KeyCode::Alt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_MENU:
    case SDLK_APPLICATION: return KeyCode::Menu;
    // Both sides merge here, unlike the other modifiers: a release of Hyper does not tell whether
    // the other key is still held.
    case SDLK_LGUI:
    case SDLK_RGUI: return KeyCode::Hyper;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    // SDL uses one code for Num Lock and for the Clear key of Mac keyboards.
    case SDLK_NUMLOCKCLEAR: return KeyCode::NumLock;
    case SDLK_KP_PLUS: return KeyCode::KpPlus;
    case SDLK_KP_MINUS: return KeyCode::KpMinus;
    case SDLK_KP_MULTIPLY: return KeyCode::KpMultiply;
    case SDLK_KP_DIVIDE: return KeyCode::KpDivide;
    case SDLK_KP_ENTER: return KeyCode::KpEnter;
    // The keypad's digit keys are named after their navigation function.
    case SDLK_KP_7: return KeyCode::KpHome;
    // The Num Lock state is not consulted: keypad 8 gives KpUp even while it types a digit.
    case SDLK_KP_8: return KeyCode::KpUp;
    case SDLK_KP_9: return KeyCode::KpPageUp;
    case SDLK_KP_4: return KeyCode::KpLeft;
    case SDLK_KP_5: return KeyCode::KpFive;
    case SDLK_KP_6: return KeyCode::KpRight;
    case SDLK_KP_1: return KeyCode::KpEnd;
    case SDLK_KP_2: return KeyCode::KpDown;
    case SDLK_KP_3: return KeyCode::KpPageDown;
    case SDLK_KP_0: return KeyCode::KpInsert;
    case SDLK_KP_PERIOD: return KeyCode::KpDelete;
    case SDLK_SPACE: return KeyCode::Space;
    // On a US layout the key that types ! reports SDLK_1 and gives a digit index. This case is for
    // layouts where the character has a key of its own, as on French keyboards.
    case SDLK_EXCLAIM: return KeyCode::Exclamation;
    case SDLK_QUOTEDBL: return KeyCode::Quote;
    // Pound is the # sign; the currency sign is PoundSterling, further down.
    case SDLK_HASH: return KeyCode::Pound;
    case SDLK_DOLLAR: return KeyCode::Dollar;
    case SDLK_PERCENT: return KeyCode::Percent;
    case SDLK_CARET: return KeyCode::Circumflex;
    case SDLK_AMPERSAND: return KeyCode::Ampersand;
    // The names cross: SDL's QUOTE is the single quote, while KeyCode::Quote stands for the double
    // one above.
    case SDLK_QUOTE: return KeyCode::Apostrophe;
    case SDLK_LEFTPAREN: return KeyCode::LeftParenthesis;
    case SDLK_RIGHTPAREN: return KeyCode::RightParenthesis;
    case SDLK_ASTERISK: return KeyCode::Asterisk;
    case SDLK_PLUS: return KeyCode::Plus;
    case SDLK_COMMA: return KeyCode::Comma;
    case SDLK_MINUS: return KeyCode::Minus;
    case SDLK_PERIOD: return KeyCode::Period;
    case SDLK_SLASH: return KeyCode::Slash;
    case SDLK_COLON: return KeyCode::Colon;
    case SDLK_SEMICOLON: return KeyCode::Semicolon;
    case SDLK_LESS: return KeyCode::LessThan;
    case SDLK_EQUALS: return KeyCode::Equal;
    case SDLK_GREATER: return KeyCode::GreaterThan;
    case SDLK_QUESTION: return KeyCode::Question;
    case SDLK_AT: return KeyCode::At;
    case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
    case SDLK_BACKSLASH: return KeyCode::Backslash;
    case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
    case SDLK_UNDERSCORE: return KeyCode::Underscore;
    case SDLK_BACKQUOTE: return KeyCode::Grave;
    // Keys of other layouts report the character they type as their key code.
    case '{': return KeyCode::LeftBrace;
    case '|': return KeyCode::Bar;
    case '}': return KeyCode::RightBrace;
    case '~': return KeyCode::Tilde;
    // Beyond ASCII, SDL's code for a character key is its Unicode code point, here the euro sign.
    case 0x20AC: return KeyCode::Euro;
    case 0xA3: return KeyCode::PoundSterling;
    case 0xA5: return KeyCode::Yen;
    case 0xB7: return KeyCode::MiddleDot;
    case SDLK_AC_SEARCH: return KeyCode::Search;
    // SDL reports the centre key of an Android direction pad as SELECT.
    case SDLK_SELECT: return KeyCode::DpadCenter;
    case SDLK_AUDIOPLAY: return KeyCode::Play;
    default: return KeyCode::None;
    }
}

}  // namespace engine
