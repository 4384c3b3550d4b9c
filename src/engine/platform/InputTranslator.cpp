/*
 * Turns SDL input events into engine events in design coordinates and hands them to an
 * InputDispatcher. translate sorts events by type and reports whether the type is one it handles;
 * window events update the mapping but still return false. The left mouse button also acts as a
 * touch, so mouse and fingers share one range of touch ids. mouseTouching_ and fingers_ record
 * which ids are in use, and began, moved and ended for a contact rely on them to carry the same
 * id.
 */
#include "engine/platform/detail/InputTranslator.h"

#include <SDL.h>

#include <algorithm>

#include "engine/platform/detail/SdlKeyCodes.h"

namespace engine {
namespace {

// Fingers can get this id too, so freeTouchId and mouse() each check whether the other side holds
// it.
constexpr int kMouseTouchId = 0;

// SDL counts left 1, middle 2, right 3, while the engine has right before middle, so those two are
// mapped by name.
int buttonNumber(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return sdlButton - 1;  // X1 -> 3, X2 -> 4
    }
}

}  // namespace

InputTranslator::InputTranslator(DesignMapping mapping) : mapping_(mapping) {}

// Gives the lowest id not in use: with fingers on 0 and 2 it returns 1, and while the mouse button
// is touching, the first finger gets 1. The loop ends because finitely many ids are taken.
int InputTranslator::freeTouchId() const {
    for (int id = 0;; ++id) {
        bool used = (mouseTouching_ && id == kMouseTouchId) ||
                    std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; });
        if (!used)
            return id;
    }
}

// Sends one touch per dispatch, so fingers that move together arrive as separate events.
void InputTranslator::touch(InputDispatcher& dispatcher, TouchPhase phase, int id, float x, float y) {
    dispatcher.dispatchTouches(phase, {Touch{id, x, y}});
}

bool InputTranslator::translate(const SDL_Event& event, InputDispatcher& dispatcher) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        KeyEvent key;
        // sym follows the keyboard layout, not the physical position of the key.
        key.code = keyCodeFromSdl(event.key.keysym.sym);
        key.pressed = event.type == SDL_KEYDOWN;
        key.repeat = event.key.repeat != 0;
        dispatcher.dispatchKey(key);
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
        mouse(dispatcher, event);
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        finger(dispatcher, event);
        return true;
    case SDL_TEXTINPUT: {
        TextEvent text;
        text.text = event.text.text;
        dispatcher.dispatchText(text);
        return true;
    }
    // Text an input method is still composing; the composing flag tells it apart from the
    // committed text of SDL_TEXTINPUT.
    case SDL_TEXTEDITING: {
        TextEvent text;
        text.composing = true;
        text.text = event.edit.text;
        text.cursor = event.edit.start;
        text.selection = event.edit.length;
        dispatcher.dispatchText(text);
        return true;
    }
    case SDL_WINDOWEVENT:
        // data1 and data2 are the new width and height. A size with a zero in it is ignored and
        // the last usable one kept.
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && event.window.data1 > 0 && event.window.data2 > 0) {
            mapping_.windowWidth = static_cast<float>(event.window.data1);
            mapping_.windowHeight = static_cast<float>(event.window.data2);
        }
        return false;
    default:
        return false;
    }
}

void InputTranslator::mouse(InputDispatcher& dispatcher, const SDL_Event& event) {
    // Touch screens also send mouse events; their fingers arrive as finger events already.
    Uint32 which = event.type == SDL_MOUSEWHEEL ? event.wheel.which
                   : event.type == SDL_MOUSEMOTION ? event.motion.which
                                                   : event.button.which;
    if (which == SDL_TOUCH_MOUSEID)
        return;
    MouseEvent out;
    if (event.type == SDL_MOUSEWHEEL) {
        // SDL reports reversed values when the direction is flipped, and this factor undoes that.
        // scrollY is then negated: a preciseY of 1 gives -1 normally, and a flipped -1 also gives
        // -1.
        float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        out.action = MouseAction::Scroll;
        out.x = mapping_.toDesignX(static_cast<float>(event.wheel.mouseX));
        out.y = mapping_.toDesignY(static_cast<float>(event.wheel.mouseY));
        out.scrollX = flip * event.wheel.preciseX;
        out.scrollY = -flip * event.wheel.preciseY;
        dispatcher.dispatchMouse(out);
        return;
    }
    // SDL_Event is a union, so the position has to be read from the member that matches the event
    // type.
    bool motion = event.type == SDL_MOUSEMOTION;
    out.x = mapping_.toDesignX(static_cast<float>(motion ? event.motion.x : event.button.x));
    out.y = mapping_.toDesignY(static_cast<float>(motion ? event.motion.y : event.button.y));
    if (motion) {
        out.action = MouseAction::Move;
        dispatcher.dispatchMouse(out);
        // While the left button holds its touch, a move is sent twice: first as a mouse event,
        // then as a touch move.
        if (mouseTouching_)
            touch(dispatcher, TouchPhase::Moved, kMouseTouchId, out.x, out.y);
        return;
    }
    out.action = event.type == SDL_MOUSEBUTTONDOWN ? MouseAction::Down : MouseAction::Up;
    out.button = buttonNumber(event.button.button);
    dispatcher.dispatchMouse(out);
    // The other buttons end here as plain mouse events; just the left one goes on to make touches.
    if (out.button != 0)
        return;
    if (out.action == MouseAction::Down && !mouseTouching_) {
        // If a finger took 0 first, the click stays a mouse event. mouseTouching_ remains false,
        // so the moves and the release that follow send no touch either.
        if (std::any_of(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.id == kMouseTouchId; }))
            return;  // a finger holds touch 0
        mouseTouching_ = true;
        touch(dispatcher, TouchPhase::Began, kMouseTouchId, out.x, out.y);
    } else if (out.action == MouseAction::Up && mouseTouching_) {
        mouseTouching_ = false;
        touch(dispatcher, TouchPhase::Ended, kMouseTouchId, out.x, out.y);
    }
}

void InputTranslator::finger(InputDispatcher& dispatcher, const SDL_Event& event) {
    const SDL_TouchFingerEvent& f = event.tfinger;
    if (f.touchId == SDL_MOUSE_TOUCHID)  // the mouse, already delivered as touch 0
        return;
    // Finger positions are fractions of the window, so they scale by the design size directly. SDL
    // measures y from the top and the design from the bottom: with a design height of 640, f.y
    // 0.25 becomes 480.
    float x = f.x * mapping_.designWidth;
    float y = (1.0f - f.y) * mapping_.designHeight;
    // Matched by device and finger together, since two devices may use the same finger id.
    auto known = std::find_if(fingers_.begin(), fingers_.end(),
                              [&](const Finger& g) { return g.touchDevice == f.touchId && g.finger == f.fingerId; });
    if (event.type == SDL_FINGERDOWN) {
        // A repeated down for a finger already tracked is dropped, so listeners do not get a
        // second began for its id.
        if (known != fingers_.end())
            return;
        int id = freeTouchId();
        fingers_.push_back({f.touchId, f.fingerId, id});
        touch(dispatcher, TouchPhase::Began, id, x, y);
        return;
    }
    // A move or release without a recorded down has no touch id to report, so it is dropped.
    if (known == fingers_.end())
        return;
    // Copied first, because erase invalidates known. The finger is erased before the dispatch, so
    // its id is already free when the ended handlers run.
    int id = known->id;
    if (event.type == SDL_FINGERUP)
        fingers_.erase(known);
    touch(dispatcher, event.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved, id, x, y);
}

}  // namespace engine
