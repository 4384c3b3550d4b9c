#pragma once
// The input script of a headless run: one JSON object a line, {"t": seconds of game time, ...} with
// one action (docs/player.md). Coordinates are window pixels from the top-left, as a mouse gives
// them; the feeder turns them into engine input events at the frame they are due, converting
// through the window's size at that frame. Gestures that span frames (a tap's release, a drag, a
// pinch) go on in the frames that follow.
//
// A line may be due by game time ("t"), by the time since the line before it was carried out
// ("after"), or once a live thread stands in a macro at an instruction ("reach"). The lines of a
// chain ("after", "reach") keep the place of the line before them, and the lines after a chained
// line wait for it.
#include <string>
#include <variant>
#include <vector>

#include "engine/gfx/Geometry.h"
#include "engine/platform/InputEvents.h"

namespace boot {

struct InputCommand {
    enum class Kind { Tap, Press, Release, Drag, Pinch, Key, KeyUp, Button, Wheel, Move, Screenshot, Dump, Remove };
    enum class Due { At, After, Reach };
    Due due = Due::At;
    double t = 0;                // At: game time; After: seconds after the line before; Reach: the place in the order
    std::string reachMacro;      // Reach: a frame of this macro at reachInstruction or later
    int reachInstruction = 0;
    Kind kind = Kind::Tap;
    std::vector<engine::Vec2> points;  // window pixels: one point; a drag's path; a pinch's two fingers
    double number = 0;                 // the pinch's scale, the key code, the button, the wheel's dy
    std::string file;                  // screenshot, dump, remove
    int line = 0;                      // in the script
};

// The commands in the order they are due (by t, then as written), or a message naming the line.
std::variant<std::vector<InputCommand>, std::string> parseInputScript(const std::string& text);

// What the feeder drives.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual engine::Vec2 toDesign(engine::Vec2 window) = 0;
    virtual void touches(engine::TouchPhase phase, const std::vector<engine::Touch>& touches) = 0;
    virtual void mouse(const engine::MouseEvent& event) = 0;
    virtual void key(const engine::KeyEvent& event) = 0;
    virtual void screenshot(const std::string& file) = 0;
    virtual void dump(const std::string& file) = 0;
    // Whether a live thread has a frame in the macro at the instruction or past it.
    virtual bool reached(const std::string& /*macro*/, int /*instruction*/) { return false; }
    // A file or folder below the writable folder taken away (a slot deleted on disk during a run).
    virtual void remove(const std::string& relative) { (void)relative; }
};

class InputFeeder {
public:
    static constexpr int kPinchFrames = 10;  // moves between a pinch's touch and release

    explicit InputFeeder(std::vector<InputCommand> commands) : commands_(std::move(commands)) {}

    // Called before each frame: the next step of every gesture under way, then every command due by now.
    void beforeFrame(double now, InputSink& sink);
    bool done() const { return next_ >= commands_.size() && active_.empty(); }

private:
    // A command's events, one entry per frame from the frame it became due.
    struct Active {
        InputCommand command;
        int step = 0;
    };
    // Delivers the step'th frame of the command; false once it has no more.
    bool deliver(const InputCommand& c, int step, InputSink& sink);
    void pointer(InputSink& sink, engine::MouseAction action, int button, engine::Vec2 window);

    bool due(const InputCommand& c, double now, InputSink& sink) const;

    std::vector<InputCommand> commands_;
    size_t next_ = 0;
    double lastCarriedOut_ = 0;  // game time of the last line carried out
    std::vector<Active> active_;
    engine::Vec2 cursor_;       // window pixels: where the last pointer command left the mouse
    bool mouseTouching_ = false;  // the left button is down: touch 0 follows the mouse
};

}  // namespace boot
