// Text and markup as scripts write them: the showing record, markup that acts at once, markup that
// queues an item, and the closing of the window.
#include "api/Api.h"
#include "api/Timer.h"
#include "api/animation/TweenCombined.h"
#include "api/animation/TweenSimple.h"
#include "api/nodes/Label.h"
#include "api/textwindow/Backlog.h"
#include "api/textwindow/Dialog.h"
#include "base/Utf8.h"
#include "vm/Machine.h"

namespace kova {
namespace {

constexpr double kDimSeconds = 0.5;
constexpr double kDimOpacity = 100;
constexpr double kDimRise = 2;

// Argument i read as a number, else the fallback.
double numberArg(const MarkupRecord& r, std::size_t i, double fallback) {
    if (i >= r.args.size()) return fallback;
    return vm::parseNumericText(r.args[i]).value_or(fallback);
}

std::string textArg(const MarkupRecord& r, std::size_t i) { return i < r.args.size() ? r.args[i] : std::string(); }

QueueItem control(QueueItem::Kind kind, double seconds = 0) {
    QueueItem item;
    item.kind = kind;
    item.seconds = seconds;
    return item;
}

// Numbers not given are 0, so a style that needs one number fills just the first place.
QueueItem style(StyleChange::Kind kind, std::array<double, 3> numbers = {}, std::vector<std::string> texts = {}) {
    QueueItem item;
    item.kind = QueueItem::Kind::Style;
    item.style.kind = kind;
    item.style.numbers = numbers;
    item.style.texts = std::move(texts);
    return item;
}

}  // namespace

// showingDelFlag is a postponed clearing: it is set when a page ends, and the old record is
// dropped when the next letters arrive. Until then showingWords still holds the finished page. The
// letters go both into that record and into the pending text.
void Dialog::Add(const std::vector<std::string>& letters) {
    if (showingDelFlag) {
        backlog_.commitString();
        showingWords.clear();
        showingDelFlag = false;
    }
    showingWords.emplace_back(letters);
    insertPendingString(letters);
    run();
}

// The "=" markup is not recorded itself, because it comes back through Add with the variable's
// letters, which are recorded there; keeping both would hold the same content twice.
void Dialog::AddMarkup(const MarkupRecord& record) {
    if (record.name != "=") {
        showingWords.emplace_back(record);
        run();
    }
    ApplyMarkup(record);
}

// Reads the variable at the moment the markup is applied, so a later change does not alter text
// already added. Splitting by UTF-8 character keeps a multi-byte letter whole. No machine or a nil
// value gives no letters.
std::vector<std::string> Dialog::EqualMarkup(const std::string& variable) const {
    vm::Machine* m = machine();
    if (!m) return {};
    const vm::Value value = m->vars().get(variable);
    if (value.isNil()) return {};
    return base::splitUtf8Characters(value.toText());
}

// Some names act at once; the others append to nextBuildWords and so keep their order among the
// queued items. Missing or unreadable numbers take the fallback given in each branch, and an
// unknown name does nothing here.
void Dialog::ApplyMarkup(const MarkupRecord& r) {
    using K = QueueItem::Kind;
    using S = StyleChange::Kind;
    const std::string& n = r.name;
    if (n == "클린") {
        Reset();
        showingDelFlag = true;
    } else if (n == "클릭") {
        wait = true;
        // The paused writer is kept in callstack, which is also what the second tap on a link
        // block answers.
        callstack = pauseWriter();
    } else if (n == "대사창나타남") {
        // Played from the callback, since _make may first have to create the nodes it runs on.
        _make([this](bool) { playWindowAnimation(true); });
    } else if (n == "대사창사라짐") {
        closeWindow();
    } else if (n == "닫기") {
        nextBuildWords.push_back(control(K::Hide));
    } else if (n == "켜기") {
        nextBuildWords.push_back(control(K::Show));
    } else if (n == "색상") {
        nextBuildWords.push_back(style(S::Color, {numberArg(r, 0, 255), numberArg(r, 1, 255), numberArg(r, 2, 255)}));
    } else if (n == "크기") {
        nextBuildWords.push_back(style(S::Size, {numberArg(r, 0, 40)}));
    } else if (n == "대기") {
        const double seconds = numberArg(r, 0, 0);
        // The script thread sleeps only if it is both the current and the executing one, while the
        // Delay item is queued in either case.
        if (vm::Machine* m = machine(); m && m->executing() && m->current() == m->executing()) m->sleep(seconds);
        nextBuildWords.push_back(control(K::Delay, seconds));
    } else if (n == "시간") {
        nextBuildWords.push_back(control(K::Rate, numberArg(r, 0, 0.05)));
    } else if (n == "공백") {
        nextBuildWords.push_back(style(S::Space, {numberArg(r, 0, 0)}));
    } else if (n == "자간") {
        nextBuildWords.push_back(style(S::WordGap, {numberArg(r, 0, 0)}));
    } else if (n == "행간") {
        // 5 is added to the argument: 10 gives 15, and no argument gives 5.
        nextBuildWords.push_back(style(S::LineGap, {numberArg(r, 0, 0) + 5}));
    } else if (n == "폰트") {
        nextBuildWords.push_back(style(S::Font, {}, {textArg(r, 0)}));
    } else if (n == "연결") {
        nextBuildWords.push_back(style(S::Connect, {}, {textArg(r, 0)}));
    } else if (n == "=") {
        Add(EqualMarkup(textArg(r, 0)));
    } else if (n == "비활성") {
        dimLetters();
    } else if (n == "/") {
        nextBuildWords.push_back(style(S::Unset, {}, r.args));
    }
}

// The flag on each letter makes a repeated markup affect just the letters added since; without it
// the older ones would be moved by 2 again.
void Dialog::dimLetters() {
    for (DialogLetter& letter : allwords) {
        if (letter.dimmed) continue;
        letter.dimmed = true;
        Spawn({std::make_shared<MoveBy>(kDimSeconds, 0, -kDimRise), std::make_shared<FadeTo>(kDimSeconds, kDimOpacity)})
            .run(*letter.label);
    }
}

// Without a background it returns before the writer is paused, so no thread is left waiting for a
// timer that was never started. The cursor is a child of the background and goes with the other
// children, hence the lock on its updates. The timer is given the length of the animation started
// here.
void Dialog::closeWindow() {
    if (!background) return;
    showingDelFlag = true;
    frameStopCallstack = pauseWriter();
    for (const auto& child : background->children()) api_.DetachDisplay(child, true);
    cursorUpdateDisable = true;
    const double seconds = closingSeconds();
    playWindowAnimation(false);
    auto timer = Timer::create(api_, std::nullopt, vm::Value(seconds), closedFunction(self_), false);
    timer->kind = kClosedKind;
    timer->run();
}

// Holds the token instead of the window, as the timer may fire after the window is gone. The
// writer is answered last, so the script goes on with a window already reset and a cursor that can
// be updated again.
std::function<void(Timer&, double)> Dialog::closedFunction(std::weak_ptr<Dialog*> token) {
    return [token](Timer&, double) {
        auto self = token.lock();
        if (!self) return;
        Dialog& window = **self;
        window.cursorUpdateDisable = false;
        window.Reset();
        window.answer(window.frameStopCallstack);
    };
}

}  // namespace kova
