/*
 * Feeds hand-made SDL events to an InputTranslator and compares what comes out of an
 * InputDispatcher as text. Recorder listens for touches, mouse and keys and turns each delivery
 * into one line, so the tests also fix the order between mouse and touch events. Positions pass
 * through DesignMapping on the way, which scales window points to the design size and flips y. The
 * mapping and the key table are also tested on their own, without a dispatcher.
 */
#include "engine/platform/detail/InputTranslator.h"
#include "engine/platform/detail/SdlKeyCodes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

// Pins the numeric values at compile time; the table in the KeyCodes test expects the same
// numbers, so inserting an enumerator in the middle breaks the build here first.
static_assert(static_cast<int>(KeyCode::Escape) == 6);
static_assert(static_cast<int>(KeyCode::Ctrl) == 14);
static_assert(static_cast<int>(KeyCode::F1) == 47 && static_cast<int>(KeyCode::F12) == 58);
static_assert(static_cast<int>(KeyCode::Space) == 59);
static_assert(static_cast<int>(KeyCode::Digit0) == 76 && static_cast<int>(KeyCode::At) == 92);
static_assert(static_cast<int>(KeyCode::CapitalA) == 93 && static_cast<int>(KeyCode::CapitalZ) == 118);
static_assert(static_cast<int>(KeyCode::A) == 124 && static_cast<int>(KeyCode::Z) == 149);
static_assert(static_cast<int>(KeyCode::Search) == 158 && static_cast<int>(KeyCode::Play) == 165);

namespace {

// Everything the dispatcher delivered, written down as text.
struct Recorder {
    InputDispatcher dispatcher;
    std::vector<std::string> log;

    // The listeners capture this, so a Recorder must stay where it was built and not be copied or
    // moved.
    Recorder() {
        TouchListener touch;
        // Returning true claims the touch; without the claim the moved and ended lines would not
        // arrive.
        touch.began = [this](const Touch& t) { note("began", t); return true; };
        touch.moved = [this](const Touch& t) { note("moved", t); };
        touch.ended = [this](const Touch& t) { note("ended", t); };
        dispatcher.addTouchListener(touch);
        dispatcher.addMouseListener([this](const MouseEvent& m) {
            // Indexed by the value of MouseAction, so the names must keep the order of that enum.
            static const char* names[] = {"down", "up", "move", "scroll"};
            std::string line = std::string("mouse ") + names[static_cast<int>(m.action)] + " " +
                               std::to_string(m.button) + " " + num(m.x) + "," + num(m.y);
            if (m.action == MouseAction::Scroll)
                line += " " + num(m.scrollX) + "," + num(m.scrollY);
            log.push_back(line);
        });
        dispatcher.addKeyListener([this](const KeyEvent& k) {
            log.push_back("key " + std::to_string(static_cast<int>(k.code)) + (k.pressed ? " down" : " up"));
        });
    }
    // Rounds to the nearest whole number, halves away from zero: 1.5 becomes 2 and -1.5 becomes
    // -2. The cast truncates toward zero, hence the sign-dependent half. Going through int also
    // prints a tiny negative value as 0, not -0.
    static std::string num(float v) { return std::to_string(static_cast<int>(v + (v < 0 ? -0.5f : 0.5f))); }
    void note(const char* what, const Touch& t) {
        log.push_back(std::string(what) + " " + std::to_string(t.id) + " " + num(t.x) + "," + num(t.y));
    }
};

// Takes SDL's own button numbers and window coordinates with y pointing down.
SDL_Event button(Uint32 type, Uint8 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window, not in pixels: 0.5, 0.5 is the centre.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    // One device for all fingers, so only fingerId tells them apart.
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Sets the key symbol alone; whether the key is pressed must come from the event type.
SDL_Event key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
}

}  // namespace

TEST(DesignMapping, StretchesWindowPointsOntoTheDesignWithYUp) {
    // The mapping lists window width and height, then design width and height; wx, wy is a window
    // point and dx, dy the design point expected for it.
    struct Case {
        DesignMapping mapping;
        float wx, wy, dx, dy;
    };
    // In the third case the scale is 2, so x is 320 * 2 = 640 and y is 720 - 90 * 2 = 540. In the
    // fourth the axes scale by 1.28 and 0.72: 500 * 1.28 = 640 and 720 - 250 * 0.72 = 540.
    const Case cases[] = {
        {{1280, 720, 1280, 720}, 0, 0, 0, 720},
        {{1280, 720, 1280, 720}, 1280, 720, 1280, 0},
        {{640, 360, 1280, 720}, 320, 90, 640, 540},
        {{1000, 1000, 1280, 720}, 500, 250, 640, 540},  // exact fit: each axis on its own
        {{2560, 1440, 1280, 720}, 100, 1440, 50, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.mapping.toDesignX(c.wx), c.dx);
        EXPECT_FLOAT_EQ(c.mapping.toDesignY(c.wy), c.dy);
    }
}

TEST(KeyCodes, SdlKeysMapOntoTheIndexTable) {
    struct Case {
        SDL_Keycode sym;
        int code;
    };
    // Two SDL keys may share a code, as Escape and the Back key do. Letter keys give the capital
    // codes, so SDLK_a is 93 and not KeyCode::A at 124. Keys without an entry give 0.
    const Case cases[] = {
        {SDLK_ESCAPE, 6}, {SDLK_AC_BACK, 6}, {SDLK_BACKSPACE, 7}, {SDLK_TAB, 8}, {SDLK_RETURN, 10},
        {SDLK_LSHIFT, 12}, {SDLK_RSHIFT, 13}, {SDLK_LCTRL, 14}, {SDLK_RCTRL, 15}, {SDLK_LALT, 16},
        {SDLK_RALT, 17}, {SDLK_HOME, 21}, {SDLK_DELETE, 23}, {SDLK_LEFT, 26}, {SDLK_DOWN, 29},
        {SDLK_KP_PLUS, 31}, {SDLK_KP_ENTER, 35}, {SDLK_KP_7, 36}, {SDLK_KP_5, 40}, {SDLK_KP_PERIOD, 46},
        {SDLK_F1, 47}, {SDLK_F12, 58}, {SDLK_SPACE, 59}, {SDLK_QUOTE, 67}, {SDLK_SLASH, 75},
        {SDLK_0, 76}, {SDLK_9, 85}, {SDLK_SEMICOLON, 87}, {SDLK_EQUALS, 89}, {SDLK_a, 93}, {SDLK_z, 118},
        {SDLK_LEFTBRACKET, 119}, {SDLK_BACKQUOTE, 123}, {0x20AC, 154}, {0xA3, 155}, {SDLK_AC_SEARCH, 158},
        {SDLK_AUDIOPLAY, 165}, {SDLK_VOLUMEUP, 0}, {SDLK_UNKNOWN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int>(keyCodeFromSdl(c.sym)), c.code) << SDL_GetKeyName(c.sym);
}

TEST(InputTranslator, LeftButtonIsTouchZeroAndAMouseButton) {
    Recorder r;
    // The window is half the design size, so points double and y flips: 10,20 becomes 20, 720 - 40
    // = 680.
    InputTranslator translator({640, 360, 1280, 720});
    for (const SDL_Event& e : {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), motion(30, 40),
                               button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 30, 40), motion(50, 60),
                               button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 2),
                               button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, 2),
                               button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 2)})
        EXPECT_TRUE(translator.translate(e, r.dispatcher));
    // The mouse line comes before the touch line of the same event. Moves carry button -1 and move
    // touch 0 only while the left button is down, so the move to 50,60 has no touch line. Right is
    // 1 and middle 2, the reverse of SDL's order, and neither makes a touch.
    const std::vector<std::string> expected = {
        "mouse down 0 20,680", "began 0 20,680",  "mouse move -1 60,640", "moved 0 60,640",
        "mouse up 0 60,640",   "ended 0 60,640",  "mouse move -1 100,600", "mouse down 1 2,716",
        "mouse up 2 2,716",    "mouse down 3 2,716",
    };
    EXPECT_EQ(r.log, expected);
}

TEST(InputTranslator, FingersGetTheSmallestFreeIds) {
    Recorder r;
    InputTranslator translator({1280, 720, 1280, 720});
    // Fingers 501 and 502 take ids 0 and 1. Lifting 501 frees 0, so 503 gets 0 and not 2. Finger
    // 999 never went down, and its release leaves no line.
    for (const SDL_Event& e : {finger(SDL_FINGERDOWN, 501, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 502, 0.25f, 0.0f),
                               finger(SDL_FINGERMOTION, 502, 0.25f, 0.25f), finger(SDL_FINGERUP, 501, 0.5f, 0.5f),
                               finger(SDL_FINGERDOWN, 503, 1.0f, 1.0f), finger(SDL_FINGERUP, 999, 0, 0)})
        translator.translate(e, r.dispatcher);
    // The left button cannot take touch 0 while a finger holds it.
    translator.translate(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 0), r.dispatcher);
    const std::vector<std::string> expected = {
        "began 0 640,360", "began 1 320,720", "moved 1 320,540", "ended 0 640,360",
        "began 0 1280,0",  "mouse down 0 0,720",
    };
    EXPECT_EQ(r.log, expected);
}

TEST(InputTranslator, TouchGeneratedMouseEventsAreDropped) {
    Recorder r;
    InputTranslator translator;
    SDL_Event e = button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5);
    // SDL marks mouse events it makes up from touches with this id. The finger events already
    // report the same touch, so letting these through would report it twice.
    e.button.which = SDL_TOUCH_MOUSEID;
    translator.translate(e, r.dispatcher);
    EXPECT_TRUE(r.log.empty());
}

TEST(InputTranslator, WheelKeysAndWindowResize) {
    Recorder r;
    InputTranslator translator({1280, 720, 1280, 720});
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseX = 0;
    // A positive SDL wheel value comes out negated, as scrollY -2; a flipped wheel negates it once
    // more, giving 2.
    wheel.wheel.preciseY = 2;  // away from the user
    wheel.wheel.mouseX = 100;
    wheel.wheel.mouseY = 700;
    translator.translate(wheel, r.dispatcher);
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    translator.translate(wheel, r.dispatcher);

    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize.window.data1 = 640;
    resize.window.data2 = 360;
    // The translator takes the new window size from this event and still returns false. The next
    // move shows the effect: at 640x360, window point 320,0 maps to 640,720.
    EXPECT_FALSE(translator.translate(resize, r.dispatcher));
    translator.translate(motion(320, 0), r.dispatcher);
    translator.translate(key(SDL_KEYDOWN, SDLK_LCTRL), r.dispatcher);
    translator.translate(key(SDL_KEYUP, SDLK_LCTRL), r.dispatcher);
    const std::vector<std::string> expected = {
        "mouse scroll -1 100,20 0,-2", "mouse scroll -1 100,20 0,2", "mouse move -1 640,720",
        "key 14 down", "key 14 up",
    };
    EXPECT_EQ(r.log, expected);
}

TEST(InputTranslator, TextEventsReachTheFocusHolderOnly) {
    InputDispatcher dispatcher;
    InputTranslator translator;
    std::vector<std::string> first, second;
    ListenerId a = dispatcher.setTextFocus([&](const TextEvent& t) {
        first.push_back((t.composing ? "edit " : "text ") + t.text);
    });
    SDL_Event edit{};
    // An editing event arrives with composing set, and a text input event without it.
    edit.type = SDL_TEXTEDITING;
    SDL_strlcpy(edit.edit.text, "ㅎ", sizeof edit.edit.text);
    edit.edit.start = 1;
    translator.translate(edit, dispatcher);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "한", sizeof text.text.text);
    translator.translate(text, dispatcher);

    ListenerId b = dispatcher.setTextFocus([&](const TextEvent& t) { second.push_back(t.text); });
    // Releasing goes by id, so a former holder cannot take the focus from b, and the next text
    // still reaches second.
    dispatcher.releaseTextFocus(a);  // no longer the holder: changes nothing
    translator.translate(text, dispatcher);
    dispatcher.releaseTextFocus(b);
    EXPECT_FALSE(dispatcher.hasTextFocus());
    // With no holder the text is dropped: neither list grows, which the final comparisons confirm.
    translator.translate(text, dispatcher);

    EXPECT_EQ(first, (std::vector<std::string>{"edit ㅎ", "text 한"}));
    EXPECT_EQ(second, (std::vector<std::string>{"한"}));
}
