#pragma once

namespace engine {

// The engine's key indices, handed to key listeners and on to scripts. Left and right keys of
// shift, ctrl and alt: the left ones use Shift, Ctrl and Alt.
enum class KeyCode : int {
    None = 0, Pause, ScrollLock, Print, SysReq, Break, Escape, Backspace, Tab, BackTab,
    Return, CapsLock, Shift, RightShift, Ctrl, RightCtrl, Alt, RightAlt, Menu, Hyper,
    Insert, Home, PageUp, Delete, End, PageDown, LeftArrow, RightArrow, UpArrow, DownArrow,
    NumLock, KpPlus, KpMinus, KpMultiply, KpDivide, KpEnter, KpHome, KpUp, KpPageUp, KpLeft,
    KpFive, KpRight, KpEnd, KpDown, KpPageDown, KpInsert, KpDelete,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Space, Exclamation, Quote, Pound, Dollar, Percent, Circumflex, Ampersand, Apostrophe,
    LeftParenthesis, RightParenthesis, Asterisk, Plus, Comma, Minus, Period, Slash,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Colon, Semicolon, LessThan, Equal, GreaterThan, Question, At,
    CapitalA, CapitalB, CapitalC, CapitalD, CapitalE, CapitalF, CapitalG, CapitalH, CapitalI,
    CapitalJ, CapitalK, CapitalL, CapitalM, CapitalN, CapitalO, CapitalP, CapitalQ, CapitalR,
    CapitalS, CapitalT, CapitalU, CapitalV, CapitalW, CapitalX, CapitalY, CapitalZ,
    LeftBracket, Backslash, RightBracket, Underscore, Grave,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    LeftBrace, Bar, RightBrace, Tilde, Euro, PoundSterling, Yen, MiddleDot, Search,
    DpadLeft, DpadRight, DpadUp, DpadDown, DpadCenter, Enter, Play,
};

}  // namespace engine
