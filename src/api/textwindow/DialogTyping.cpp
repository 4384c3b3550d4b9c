// The letter queue and the typing: one queue item per interval on the typing timer, the pen and
// wrap arithmetic of each letter, the click catcher and the tap.
#include <algorithm>
#include <cmath>

#include "api/Api.h"
#include "api/Timer.h"
#include "api/animation/AnimMgr.h"
#include "api/media/SoundRegistry.h"
#include "api/nodes/Label.h"
#include "api/textwindow/Backlog.h"
#include "api/textwindow/Dialog.h"
#include "base/Log.h"

namespace kova {
namespace {

constexpr double kDefaultSize = 40;
constexpr double kDefaultRate = 0.01;
constexpr double kMarkupGap = 5;
constexpr double kLetterAnimFrame = 0.01;
constexpr double kCatcherSize = 99999;
constexpr double kCatcherPriority = 50000;
constexpr const char* kLetterExitEvent = "KOVA_Dialog_letter";

// How close the pen's line must be to the top margin line to count as the first line after a rest.
constexpr double kSamePlace = 1e-9;

// A key that is missing or holds something other than a number counts as 0, so the tick's
// arithmetic never throws on the timer's data.
double numberIn(const nlohmann::json& data, const char* key) {
    auto it = data.find(key);
    return it != data.end() && it->is_number() ? it->get<double>() : 0.0;
}

bool hasText(const std::optional<std::string>& s) { return s && !s->empty(); }

}  // namespace

void Dialog::insertPendingString(const std::vector<std::string>& letters) {
    _make();
    for (const std::string& letter : letters) {
        QueueItem item;
        item.letter = letter;
        nextBuildWords.push_back(std::move(item));
    }
}

Timer* Dialog::typingTimer() const { return api_.FindTimer(kTypingTimerId).get(); }

void Dialog::playSound(const char* id, const std::optional<std::string>& file) {
    if (hasText(file)) sounds_.PlaySound(id, *file, false, 1);
}

// Takes items off the queue until one costs an interval, and returns whether it took any. False
// means that no progress is possible now, and the loops in typingTick() and showAllLetters() rely
// on it to end.
bool Dialog::CreateOneWord() {
    bool took = false;
    while (!nextBuildWords.empty() && background) {
        const QueueItem& next = nextBuildWords.front();
        // Line breaks, empty texts and control items pass without a width, because only a visible
        // letter is measured against it in typeLetter().
        if (next.kind == QueueItem::Kind::Letter && !next.letter.empty() && next.letter != "\n" &&
            !selected().width) {
            // The letter cannot be wrapped: it waits in the queue until the record has a width.
            if (widthWarned_ != &selected()) {
                widthWarned_ = &selected();
                base::logLine("text window: configuration " + configIdx.value_or("(none)") +
                              " has no width; its letters wait in the queue");
            }
            return took;
        }
        // Taken off before it is carried out, so isAllLettersShow() below already answers for the
        // queue without this item.
        QueueItem item = std::move(nextBuildWords.front());
        nextBuildWords.pop_front();
        took = true;
        if (item.kind != QueueItem::Kind::Letter) {
            applyControl(item);
            return true;
        }
        typeLetter(item.letter);
        // An empty text takes no interval of its own: the next item follows at once.
        if (!item.letter.empty() || isAllLettersShow()) return true;
    }
    return took;
}

// x and y are the letter's corner, and half its size is added for the label's position. At (10, 5)
// with size 20 by 40 in a window 200 high, the label goes to (20, -175).
void Dialog::placeLetter(Label& label, double x, double y, double w, double h) const {
    label.setPosition(x + w / 2, y + h / 2 - windowHeight());
}

void Dialog::styleLetter(Label& label, const DialogConfig& c) const {
    if (auto o = effectNumbers<5>(c.text_outline)) label.setStroke((*o)[0], (*o)[1], (*o)[2], (*o)[3], (*o)[4]);
    if (auto s = effectNumbers<7>(c.text_shadow))
        label.setShadow((*s)[0], (*s)[1], (*s)[2], (*s)[3], (*s)[4], -(*s)[5], (*s)[6]);
    if (auto g = effectNumbers<4>(c.text_outglow)) label.setGlow((*g)[0], (*g)[1], (*g)[2], (*g)[3]);
}

// Types one text at the pen and moves the pen on. Values in defaults, set by style items, win over
// the selected configuration. The pen is kept between calls in lastX, lastY and lastMaxY, the last
// being the tallest letter of the line so far.
void Dialog::typeLetter(const std::string& letter) {
    const DialogConfig& c = selected();
    const std::string font = hasText(defaults.font) ? *defaults.font : c.font.value_or(kDialogDefaultFont);
    const double size = defaults.size ? *defaults.size : c.size.value_or(kDefaultSize);
    const auto textColor = colorRgba(c.text_color);
    const double red = defaults.R.value_or(textColor[0]), green = defaults.G.value_or(textColor[1]),
                 blue = defaults.B.value_or(textColor[2]);
    const double g = defaults.lineGap.value_or(kMarkupGap);
    const double s = defaults.wordGap.value_or(0);
    const double G = c.lineGap.value_or(0);
    const double mx = c.marginX.value_or(0), my = c.marginY.value_or(0);
    const double H = windowHeight();

    // A pen at exactly (0, 0) means that nothing has been placed yet, so the margins give the
    // start. lastY is stored with the window height taken off, hence the H added back here and
    // subtracted at the end.
    const bool atRest = lastX == 0 && lastY == 0;
    double X = atRest ? mx : lastX;
    double Y = atRest ? my - G : lastY + H;
    double T = lastMaxY;

    backlog_.addPendingString(letter);
    if (defaults.connect) {
        // One block serves all letters of a connect style. The flag stops a second one from being
        // made until applyStyle() clears it for a new connect.
        if (!lastCreatedblcks && !isConnectBlockBuilted) {
            lastCreatedblcks = createConnectBlock(*defaults.connect);
            isConnectBlockBuilted = true;
            lastCreatedblckWidth = 0;
        }
    } else {
        lastCreatedblcks.reset();
    }

    double blockHeight = T;
    if (letter == "\n") {
        X = mx;
        // With a line height of 40, g = 5 and G = 4 the pen drops by 49. lastMaxY is left alone,
        // so the next line starts from this line's height.
        Y = Y + T + g + G;
        lastCreatedblckWidth = 0;
        blockHeight = size;
    } else if (letter.empty()) {
        if (isAllLettersShow()) SetCursorVisible(true);
        return;
    } else {
        // Moves the first line from its resting place to the top margin plus g: with my = 10, G =
        // 4 and g = 5 the pen goes from 6 to 15. The comparison needs a tolerance because Y has
        // been through a subtraction and an addition of H.
        if (std::abs(Y - (my - G)) < kSamePlace) Y = my + g;
        auto label = Label::create(api_, api_.GetUUID(), letter, font, size);
        allwords.push_back({label, false});
        api_.AttachDisplay(label, kBackgroundId);
        const auto [w, h] = label->contentSize();
        placeLetter(*label, X, Y, w, h);
        label->setColor(red, green, blue);
        X += w + s;
        // The letter that crosses the width is itself moved to the new line. With width 100, mx =
        // 0 and the pen at 90, a letter 20 wide reaches 110, goes back to 0 and leaves the pen at
        // 20; reaching exactly 100 does not wrap. CreateOneWord() has checked that the width is
        // there.
        if (X > c.width.value()) {
            X = mx;
            Y = Y + T + G;
            placeLetter(*label, X, Y, w, h);
            X += w + s;
            // The new line's height starts again from the moved letter alone.
            T = 0;
            lastCreatedblckWidth = 0;
        }
        styleLetter(*label, c);
        if (hasText(c.text_anim)) {
            animWords.push_back(label);
            // The callbacks may run after the dialog is gone; the expired token then makes them do
            // nothing.
            std::weak_ptr<Dialog*> token = self_;
            auto leave = [token](Label* l) {
                if (auto self = token.lock()) {
                    auto& list = (*self)->animWords;
                    list.erase(std::remove_if(list.begin(), list.end(), [l](const auto& p) { return p.get() == l; }),
                               list.end());
                }
            };
            // The letter leaves animWords when its animation ends or when its node exits,
            // whichever comes first. A second call finds nothing to remove. Without the exit hook
            // a letter removed in mid-animation would keep isAllLettersShow() false.
            label->registOnExit(kLetterExitEvent, [leave](Node& n) { leave(static_cast<Label*>(&n)); });
            api_.animMgr().run(*c.text_anim, 0, 0, std::nullopt, kLetterAnimFrame, 1, label, "",
                               [leave, l = label.get()] { leave(l); });
        }
        T = std::max(T, h);
        lastMaxY = T;
        lastCreatedblckWidth += w + s;
        blockHeight = T;
    }
    if (defaults.connect && lastCreatedblcks)
        connectBlockModify(*lastCreatedblcks, Y + blockHeight, lastCreatedblckWidth, blockHeight);
    lastX = X;
    lastY = Y - H;
    SetCursorVisible(false);
    playSound(kTextSoundId, c.sound);
}

void Dialog::applyControl(const QueueItem& item) {
    switch (item.kind) {
    case QueueItem::Kind::Delay:
        // A delay puts the clock into debt: at a rate of 0.1, a delay of 0.5 taken at 0 leaves
        // -0.5, and the next item comes after 0.6 seconds. As the last item it has no effect,
        // since typingTick() sets the clock to 0 once the queue is empty.
        if (Timer* t = typingTimer()) t->userdata["deltaTime"] = numberIn(t->userdata, "deltaTime") - item.seconds;
        break;
    case QueueItem::Kind::Rate:
        if (Timer* t = typingTimer()) t->userdata["textRate"] = item.seconds;
        break;
    case QueueItem::Kind::Hide:
    case QueueItem::Kind::Show:
        for (const auto& node : {background, nameWindow})
            if (node) node->setVisible(item.kind == QueueItem::Kind::Show);
        break;
    case QueueItem::Kind::Style: applyStyle(item.style); break;
    case QueueItem::Kind::Letter: break;
    }
    // When a control item ends the queue no letter follows it, so the cursor is brought up here.
    if (isAllLettersShow()) SetCursorVisible(true);
}

// Runs when the item's turn comes in the queue, so a style reaches only the letters queued after
// it.
void Dialog::applyStyle(const StyleChange& change) {
    using K = StyleChange::Kind;
    const auto& n = change.numbers;
    switch (change.kind) {
    case K::Color:
        defaults.R = n[0];
        defaults.G = n[1];
        defaults.B = n[2];
        break;
    case K::Size: defaults.size = n[0]; break;
    case K::Space: {
        const DialogConfig& c = selected();
        // At rest the start position is worked out first, as in typeLetter(): with mx = 10 a space
        // of 30 puts the pen at 40. Y stays on the resting line, so the next letter still counts
        // as being on the first line.
        const bool atRest = lastX == 0 && lastY == 0;
        const double H = windowHeight();
        const double Y = atRest ? c.marginY.value_or(0) - c.lineGap.value_or(0) : lastY + H;
        lastX = (atRest ? c.marginX.value_or(0) : lastX) + n[0];
        lastY = Y - H;
        break;
    }
    case K::WordGap: defaults.wordGap = n[0]; break;
    case K::LineGap: defaults.lineGap = n[0]; break;
    case K::Font: defaults.font = change.texts.empty() ? std::string() : change.texts[0]; break;
    case K::Connect:
        defaults.connect = change.texts.empty() ? std::string() : change.texts[0];
        isConnectBlockBuilted = false;
        break;
    case K::Unset:
        // Names other than these four are passed over, and the word and line gaps cannot be unset
        // here.
        for (const std::string& what : change.texts) {
            if (what == "색상") defaults.R.reset(), defaults.G.reset(), defaults.B.reset();
            else if (what == "크기") defaults.size.reset();
            else if (what == "폰트") defaults.font.reset();
            else if (what == "연결") defaults.connect.reset();
        }
        break;
    }
}

// Does nothing while typing is under way. The timer's userdata carries the state of the typing:
// the time saved up, the time since all letters were shown, the automatic wait and the rate.
void Dialog::run() {
    if (running) return;
    const double rate = selected().text_rate.value_or(kDefaultRate);
    std::weak_ptr<Dialog*> token = self_;
    auto catcher = Node::create(api_, kTouchId);
    catcher->setAnchorPoint(0, 0);
    catcher->setContentSize(kCatcherSize, kCatcherSize);
    catcher->setPosition(0.0, static_cast<double>(api_.WIN_HEIGHT));
    catcher->touchPriority = kCatcherPriority;
    catcher->setZ(0);
    catcher->onTouchUp = [token](std::optional<engine::Vec2>, Node&) {
        if (auto self = token.lock()) (*self)->tapHandler();
    };
    if (enableInputWait) listenForTaps(catcher);
    nlohmann::json data = {{"deltaTime", 0.0}, {"endtime", 0.0}, {"waitsec", timerWait}, {"textRate", rate}};
    auto tick = [token](Timer& timer, double dt) {
        if (auto self = token.lock()) (*self)->typingTick(timer, dt);
    };
    Timer::create(api_, std::string(kTypingTimerId), vm::Value(0.0), std::move(tick), true, std::nullopt,
                  std::move(data))
        ->run();
    running = true;
}

// The queue and the waiting threads are left as they are, so a later run() types on from the same
// item.
void Dialog::stop() {
    if (!running) return;
    running = false;
    if (auto timer = api_.FindTimer(kTypingTimerId)) timer->stop();
    stopListening();
}

void Dialog::typingTick(Timer& timer, double dt) {
    // data refers into the timer, so the timer has to outlive this call even if stop() lets go of
    // it.
    auto keep = timer.shared_from_this();
    nlohmann::json& data = timer.userdata;
    data["deltaTime"] = numberIn(data, "deltaTime") + dt;
    // Each item costs one interval; a step that takes nothing ends the frame's typing, so a rate
    // of 0 cannot spin on items that wait for the window.
    while (numberIn(data, "deltaTime") >= numberIn(data, "textRate")) {
        data["deltaTime"] = numberIn(data, "deltaTime") - numberIn(data, "textRate");
        const bool took = CreateOneWord();
        if (nextBuildWords.empty() || !took) {
            // Leftover time is dropped, so letters added later do not burst out at once.
            data["deltaTime"] = 0.0;
            break;
        }
    }
    if (!isAllLettersShow()) return;
    SetCursorVisible(true);
    const double waitsec = numberIn(data, "waitsec");
    // A wait of 0 means no automatic answer; only a tap then ends the wait.
    if (!(waitsec > 0)) return;
    const double endtime = numberIn(data, "endtime") + dt;
    data["endtime"] = endtime;
    // The limit must be passed, not just reached: with a wait of 2 and frames of 0.5 the answer
    // comes at 2.5. While there are connects, time alone never answers.
    if (endtime > waitsec && connects.empty()) {
        stop();
        answer(callstack);
    }
}

// A tap during typing only completes the text and leaves wait set, so it takes another tap to
// answer the waiting thread.
void Dialog::tapHandler() {
    if (!wait) return;
    if (isAllLettersShow()) {
        wait = false;
        if (connects.empty()) {
            WaitingThread waiting = callstack;
            // Cleared before answering, so a wait that the answer itself leads to is not wiped out
            // afterwards.
            callstack = {};
            answer(waiting);
        }
        return;
    }
    showAllLetters();
    SetCursorVisible(true);
}

bool Dialog::isAllLettersShow() const { return nextBuildWords.empty() && animWords.empty(); }

void Dialog::showAllLetters() {
    AnimMgr& anims = api_.animMgr();
    while (!animWords.empty()) {
        auto letter = animWords.front();
        anims.forceFinalNodeAndStop(*letter);
        // Stopping the animation may already have removed the letter through its callback, so the
        // front is checked again lest the next letter be dropped unfinished.
        if (!animWords.empty() && animWords.front() == letter) animWords.pop_front();
    }
    // In a hidden window the running animations are finished but the queue is kept.
    if (!background || !background->isVisible()) return;
    // Ends early when nothing can be taken, as with a missing width, which would otherwise loop
    // forever.
    while (!nextBuildWords.empty())
        if (!CreateOneWord()) break;
}

}  // namespace kova
