/*
 * Turns the text of an input script into a sorted list of commands and plays them into an
 * InputSink frame by frame. Parsing stops at the first bad line and hands back a message instead
 * of commands, so deliver can rely on the shapes and ranges readAction has checked. beforeFrame
 * starts commands from the head of the list and keeps gestures that need further frames in
 * active_. The cursor and left-button state that pointer records carry over from one command to
 * the next.
 */
#include "boot/headless/InputScript.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

namespace boot {

namespace {

using Kind = InputCommand::Kind;
using json = nlohmann::json;

constexpr int kMouseTouchId = 0;

struct ActionName {
    const char* key;
    Kind kind;
};
// Keys are matched exactly, case included. A kind added here also needs a case in readAction, or
// its lines fail as an unknown action, and one in deliver, or it does nothing.
constexpr ActionName kActions[] = {
    {"tap", Kind::Tap},     {"press", Kind::Press},   {"release", Kind::Release},       {"drag", Kind::Drag},
    {"pinch", Kind::Pinch}, {"key", Kind::Key},       {"keyup", Kind::KeyUp},           {"button", Kind::Button},
    {"wheel", Kind::Wheel}, {"move", Kind::Move},     {"screenshot", Kind::Screenshot}, {"dump", Kind::Dump},
    {"remove", Kind::Remove},
};

// The type is tested first because get<double> throws on a value that is not a number.
bool finite(const json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

// Leaves out untouched when it returns false.
bool readPoint(const json& j, engine::Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !finite(j[0]) || !finite(j[1])) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

// Fills the command from the action's value; a message when the value does not fit.
std::string readAction(const char* key, const json& v, InputCommand& c) {
    const std::string name = key;
    // The caller must have set c.kind from the same table entry as key.
    switch (c.kind) {
    case Kind::Tap:
    case Kind::Press:
    case Kind::Release:
    case Kind::Move: {
        engine::Vec2 p;
        if (!readPoint(v, p)) return "\"" + name + "\" needs [x, y]";
        c.points = {p};
        return {};
    }
    case Kind::Drag:
        // An empty path is refused because deliver reads the first and last points without a
        // check.
        if (!v.is_array() || v.empty()) return "\"drag\" needs [[x, y], ...]";
        for (const auto& p : v) {
            engine::Vec2 q;
            if (!readPoint(p, q)) return "\"drag\" needs [[x, y], ...]";
            c.points.push_back(q);
        }
        return {};
    case Kind::Pinch: {
        engine::Vec2 a, b;
        if (!v.is_array() || v.size() != 3 || !readPoint(v[0], a) || !readPoint(v[1], b) || !finite(v[2]) ||
            v[2].get<double>() <= 0)
            return "\"pinch\" needs [[x1, y1], [x2, y2], scale] with a scale above 0";
        c.points = {a, b};
        c.number = v[2].get<double>();
        return {};
    }
    case Kind::Key:
    case Kind::KeyUp: {
        const int last = static_cast<int>(engine::KeyCode::Play);
        // is_number_integer looks at the JSON type, so 5.0 is refused although it is whole. It
        // also has to come before get<long>, which would cut a fraction off.
        if (!v.is_number_integer() || v.get<long>() < 1 || v.get<long>() > last)
            return "\"" + name + "\" needs a key code from 1 to " + std::to_string(last);
        c.number = v.get<double>();
        return {};
    }
    case Kind::Button:
        if (!v.is_number_integer() || v.get<long>() < 0 || v.get<long>() > 4) return "\"button\" needs a button from 0 to 4";
        c.number = v.get<double>();
        return {};
    case Kind::Wheel:
        if (!finite(v)) return "\"wheel\" needs a number";
        c.number = v.get<double>();
        return {};
    case Kind::Screenshot:
    case Kind::Dump:
    case Kind::Remove:
        if (!v.is_string() || v.get<std::string>().empty()) return "\"" + name + "\" needs a file name";
        c.file = v.get<std::string>();
        return {};
    }
    return "unknown action";
}

}  // namespace

std::variant<std::vector<InputCommand>, std::string> parseInputScript(const std::string& text) {
    std::vector<InputCommand> out;
    // A chained line takes the key of the line before it, or 0 when it comes first. Lines with t
    // 5, after 1 and t 2 get the keys 5, 5 and 2, so they run as t 2, t 5, after 1.
    std::vector<double> orders;  // out's sort keys
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines are skipped, so that messages and c.line give the line's
        // place in the text.
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        auto fail = [&](const std::string& why) { return "input script line " + std::to_string(number) + ": " + why; };
        // The false turns parse exceptions off: malformed JSON comes back as a discarded value,
        // which the object test below rejects.
        json j = json::parse(line, nullptr, false);
        if (!j.is_object()) return fail("not a JSON object");
        InputCommand c;
        c.line = number;
        const int timings = int(j.contains("t")) + int(j.contains("after")) + int(j.contains("reach"));
        if (timings > 1) return fail("one of \"t\", \"after\" and \"reach\" a line");
        // A line with no timing at all also lands here, so it gets the message about "t".
        if (timings == 0 || j.contains("t")) {
            if (!j.contains("t") || !finite(j["t"]) || j["t"].get<double>() < 0) return fail("\"t\" needs seconds, 0 or more");
            c.t = j["t"].get<double>();
        } else if (j.contains("after")) {
            if (!finite(j["after"]) || j["after"].get<double>() < 0) return fail("\"after\" needs seconds, 0 or more");
            c.due = InputCommand::Due::After;
            c.t = j["after"].get<double>();
        } else {
            const json& r = j["reach"];
            if (!r.is_array() || r.size() != 2 || !r[0].is_string() || r[0].get<std::string>().empty() ||
                !r[1].is_number_integer() || r[1].get<long>() < 1)
                return fail("\"reach\" needs [macro, instruction from 1]");
            c.due = InputCommand::Due::Reach;
            c.reachMacro = r[0].get<std::string>();
            c.reachInstruction = static_cast<int>(r[1].get<long>());
        }
        // A chained line sorts where the line before it does.
        const double order = c.due == InputCommand::Due::At ? c.t : (out.empty() ? 0 : orders.back());
        const char* action = nullptr;
        for (const auto& [key, value] : j.items()) {
            if (key == "t" || key == "after" || key == "reach") continue;
            auto it = std::find_if(std::begin(kActions), std::end(kActions), [&](const ActionName& a) { return key == a.key; });
            if (it == std::end(kActions)) return fail("unknown action \"" + key + "\"");
            if (action) return fail("one action a line");
            action = it->key;
            c.kind = it->kind;
        }
        if (!action) return fail("no action");
        if (auto why = readAction(action, j[action], c); !why.empty()) return fail(why);
        out.push_back(std::move(c));
        orders.push_back(order);
    }
    // Indexes are sorted rather than the commands, so that orders still lines up with out during
    // the sort. The sort must be stable: a chained line has the same key as its predecessor and
    // would otherwise be able to move ahead of it.
    std::vector<size_t> index(out.size());
    for (size_t i = 0; i < index.size(); ++i) index[i] = i;
    std::stable_sort(index.begin(), index.end(), [&](size_t a, size_t b) { return orders[a] < orders[b]; });
    std::vector<InputCommand> sorted;
    sorted.reserve(out.size());
    for (size_t i : index) sorted.push_back(std::move(out[i]));
    return sorted;
}

void InputFeeder::beforeFrame(double now, InputSink& sink) {
    // Gestures under way go first, so a command started below is not stepped twice in one frame.
    // The index advances only when the entry stays, since erase moves the next one into its place.
    for (size_t i = 0; i < active_.size();) {
        if (deliver(active_[i].command, ++active_[i].step, sink)) ++i;
        else active_.erase(active_.begin() + static_cast<long>(i));
    }
    // Several commands can start in one frame, but the first one not yet due stops the loop and
    // holds back those behind it.
    while (next_ < commands_.size() && due(commands_[next_], now, sink)) {
        const InputCommand& c = commands_[next_++];
        // The frame's time is kept, not the scripted one: a line for 1.0 carried out at 1.01 makes
        // a following "after" of 0.5 due at 1.51. It counts from the start of a gesture, not its
        // end.
        lastCarriedOut_ = now;
        if (deliver(c, 0, sink)) active_.push_back({c, 0});
    }
}

bool InputFeeder::due(const InputCommand& c, double now, InputSink& sink) const {
    switch (c.due) {
    // The small margin lets a frame time that rounding left just short of the mark still count.
    case InputCommand::Due::At: return c.t <= now + 1e-9;
    case InputCommand::Due::After: return lastCarriedOut_ + c.t <= now + 1e-9;
    case InputCommand::Due::Reach: return sink.reached(c.reachMacro, c.reachInstruction);
    }
    return false;
}

void InputFeeder::pointer(InputSink& sink, engine::MouseAction action, int button, engine::Vec2 window) {
    // As the platform gives a mouse: the mouse event, then touch 0 for the left button.
    cursor_ = window;
    engine::Vec2 d = sink.toDesign(window);
    engine::MouseEvent m;
    m.action = action;
    m.button = button;
    m.x = d.x;
    m.y = d.y;
    sink.mouse(m);
    const engine::Touch touch{kMouseTouchId, d.x, d.y};
    // mouseTouching_ keeps the touch phases paired: a second left press sends no second Began, and
    // a release without a press sends no Ended. The mouse event above goes out in either case.
    if (action == engine::MouseAction::Move) {
        if (mouseTouching_) sink.touches(engine::TouchPhase::Moved, {touch});
    } else if (button == 0 && action == engine::MouseAction::Down && !mouseTouching_) {
        mouseTouching_ = true;
        sink.touches(engine::TouchPhase::Began, {touch});
    } else if (button == 0 && action == engine::MouseAction::Up && mouseTouching_) {
        mouseTouching_ = false;
        sink.touches(engine::TouchPhase::Ended, {touch});
    }
}

// Step 0 falls in the frame the command starts, and each later frame adds one. Returning true
// keeps the command in active_.
bool InputFeeder::deliver(const InputCommand& c, int step, InputSink& sink) {
    using engine::MouseAction;
    switch (c.kind) {
    case Kind::Tap:
        pointer(sink, step == 0 ? MouseAction::Down : MouseAction::Up, 0, c.points[0]);
        return step == 0;
    case Kind::Press:
        pointer(sink, MouseAction::Down, 0, c.points[0]);
        return false;
    case Kind::Release:
        pointer(sink, MouseAction::Up, 0, c.points[0]);
        return false;
    case Kind::Move:
        pointer(sink, MouseAction::Move, -1, c.points[0]);
        return false;
    case Kind::Drag: {
        // A path of n points takes n + 1 frames. With three points, step 0 presses at the first,
        // steps 1 and 2 move to the others and step 3 releases at the last. A single point
        // presses, then releases a frame later.
        const int n = static_cast<int>(c.points.size());
        if (step == 0) pointer(sink, MouseAction::Down, 0, c.points[0]);
        else if (step < n) pointer(sink, MouseAction::Move, -1, c.points[static_cast<size_t>(step)]);
        else pointer(sink, MouseAction::Up, 0, c.points.back());
        return step < n;
    }
    case Kind::Pinch: {
        // Two fingers (touch ids 1 and 2, beside the mouse's 0) move from their points to the
        // points scaled about their middle, then lift.
        const engine::Vec2 a = c.points[0], b = c.points[1];
        const engine::Vec2 mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
        // The float factor comes first, which keeps the division from being an integer one. For
        // scale 2, step 5 gives 1.5 and step 10 gives 2; the min holds step 11, the lift, at 2.
        // Fingers at x 100 and 200 then end at 50 and 250.
        const float f = 1 + (static_cast<float>(c.number) - 1) * std::min(step, kPinchFrames) / kPinchFrames;
        auto at = [&](engine::Vec2 p, int id) {
            engine::Vec2 d = sink.toDesign({mid.x + (p.x - mid.x) * f, mid.y + (p.y - mid.y) * f});
            return engine::Touch{id, d.x, d.y};
        };
        auto phase = step == 0                 ? engine::TouchPhase::Began
                     : step <= kPinchFrames    ? engine::TouchPhase::Moved
                                               : engine::TouchPhase::Ended;
        // Sent straight to the sink, so a pinch leaves cursor_ and mouseTouching_ as they were.
        sink.touches(phase, {at(a, 1), at(b, 2)});
        return step <= kPinchFrames;
    }
    case Kind::Key:
    case Kind::KeyUp: {
        engine::KeyEvent k;
        k.code = static_cast<engine::KeyCode>(static_cast<int>(c.number));
        k.pressed = c.kind == Kind::Key;
        sink.key(k);
        return false;
    }
    case Kind::Button:
        // The release reads cursor_ afresh, so it follows a move made since the press.
        pointer(sink, step == 0 ? MouseAction::Down : MouseAction::Up, static_cast<int>(c.number), cursor_);
        return step == 0;
    case Kind::Wheel: {
        engine::Vec2 d = sink.toDesign(cursor_);
        engine::MouseEvent m;
        m.action = MouseAction::Scroll;
        m.x = d.x;
        m.y = d.y;
        m.scrollY = static_cast<float>(c.number);
        sink.mouse(m);
        return false;
    }
    case Kind::Screenshot:
        sink.screenshot(c.file);
        return false;
    case Kind::Dump:
        sink.dump(c.file);
        return false;
    case Kind::Remove:
        sink.remove(c.file);
        return false;
    }
    return false;
}

}  // namespace boot
