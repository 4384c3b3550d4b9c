#pragma once
// The text window `Dialog` of `kova`: every line of the story is typed into it letter by letter.
// It keeps the configurations by id and builds its nodes from the selected one (a background, a
// name window while a name is set, a cursor), queues letters with the control items that markup
// makes, types one queue item per interval on the timer "KOVA_Dialog_Update", pauses the writing
// thread on "클릭" and resumes it on a tap, the advance key, the auto-advance delay or a link block,
// and hands every typed letter to the backlog.
//
// Window coordinates: origin at the background's top-left corner, y downward. The background is
// anchored at its bottom-left corner, so the window point (X, Y) is the child position (X, Y - H),
// H the window height (windowHeight()).
//
// Contracts. Main thread only. Typing runs inside the global timer's tick; taps come from the
// touch manager's one-shot timers and the scene's key hooks. The window runs no script code of
// its own: a thread it waits for is held as a vm::ThreadRef, never as an index alone, and resumed
// through the machine, so a thread that ended or an index another thread took is left alone; each
// wait is answered once (WaitingThread). Failures (no record, a picture that cannot be made, a
// name without a colour, a record without a width) are printed and the defaults used; nothing
// here throws into the thread that writes. Callbacks that outlive the window do nothing.
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/textwindow/DialogConfig.h"
#include "vm/Thread.h"

namespace vm {
class Machine;
}

namespace kova {

class Api;
class Backlog;
class Label;
class Node;
class SoundRegistry;
class Timer;

struct MarkupRecord {
    std::string name;
    std::vector<std::string> args;
    bool word = false;  // set by compiled scenes; never read
};

// One entry of the showing record: the letters of one Add ([1, letters]) or one markup ([2, record]).
using ShowingEntry = std::variant<std::vector<std::string>, MarkupRecord>;

// The saved form: a list of [1, [letters...]] and [2, {"name", "args", "word"}].
nlohmann::json showingToJson(const std::vector<ShowingEntry>& entries);
// The entries, or a message naming the first entry that is not one.
std::variant<std::vector<ShowingEntry>, std::string> showingFromJson(const nlohmann::json& list);

// A change of the style overrides or of the pen, made when typing reaches it.
struct StyleChange {
    enum class Kind : unsigned char { Color, Size, Space, WordGap, LineGap, Font, Connect, Unset };
    Kind kind = Kind::Color;
    std::array<double, 3> numbers{};
    std::vector<std::string> texts;  // the font, the link label, or the names "/" removes
};

// An entry of the letter queue.
struct QueueItem {
    enum class Kind : unsigned char { Letter, Delay, Rate, Hide, Show, Style };
    Kind kind = Kind::Letter;
    std::string letter;
    double seconds = 0;  // delay and rate
    StyleChange style;
};

// The style overrides (`default` of the window), each absent until markup sets it.
struct StyleOverrides {
    std::optional<double> R, G, B, size, wordGap, lineGap;
    std::optional<std::string> font, connect;
};

// A thread waiting on the window. `answered` is set when it was resumed for this wait, so that
// nothing resumes it again for the same wait; a new wait replaces the whole record.
struct WaitingThread {
    vm::ThreadRef ref;
    bool answered = false;
    bool pending() const { return ref.valid() && !answered; }
};

struct DialogLetter {
    std::shared_ptr<Label> label;
    bool dimmed = false;  // by "비활성"
};

// A link block: the tappable node under the letters of one "연결" run.
struct ConnectBlock {
    std::shared_ptr<Node> node;  // a Sprite (image block) or a ColorLayer
    std::string bmrk;            // the label the thread continues at
    std::optional<std::string> selectSprite, unselectSprite;
    int check = 0;  // 1 once tapped, until another node takes a tap
    bool image = false;
};

class Dialog {
public:
    static constexpr const char* kBackgroundId = "KOVA_dialog_background";
    static constexpr const char* kNameWindowId = "KOVA_dialog_name";
    static constexpr const char* kCursorId = "KOVA_dialog_cursor";
    static constexpr const char* kTouchId = "KOVA_Dialog_touch";
    static constexpr const char* kKeyHookId = "KOVA_Dialog_keyInput";
    static constexpr const char* kTypingTimerId = "KOVA_Dialog_Update";
    static constexpr const char* kTextSoundId = "KOVA_Dialog_TextSound";
    static constexpr const char* kLinkSoundId = "KOVA_Dialog_LinkSound";
    // The storable kind of the closing timer (HandlerKinds.h): reset, then resume frameStopCallstack.
    static constexpr const char* kClosedKind = "textWindowClosed";
    // Seconds per frame of the appear and disappear keyframe animations.
    static constexpr double kWindowAnimFrame = 0.017;

    // Becomes the Api's resetDialog and clearShowingCache until it is destroyed, and adds the kind
    // kClosedKind to the Api's callback kinds. The Api, the
    // backlog and the sound registry outlive it; the machine is the Api's XVM.
    Dialog(Api& api, Backlog& backlog, SoundRegistry& sounds);
    ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Plugs Add and AddMarkup into the machine's text and markup hooks (instruction kinds 12, 13).
    void install(vm::Machine& machine);

    // Configurations (Dialog.cpp).
    std::shared_ptr<DialogConfig> config(const std::string& id) const;
    // Keeps the record object itself: later edits of it apply at the next build.
    void SetConfig(const std::string& id, std::shared_ptr<DialogConfig> record);
    void UseConfig(const std::optional<std::string>& id);
    void WaitConfig(bool inputWait, double delay);
    void setName(const std::optional<std::string>& speaker);

    // Building the window (DialogLayout.cpp). The callback gets whether the window was built.
    using BuildCallback = std::function<void(bool built)>;
    void _make(const BuildCallback& callback = {});
    void createNameWindow();
    void createCursor();
    void updateName();
    void SetCursorVisible(bool flag);
    // A point in window coordinates: where the cursor's box starts on the left and ends below.
    void SetCursorPosition(double x, double y);
    // H: the background's content height (the colour box's, or the picture's from the image-size
    // manifest); 0 without a background.
    double windowHeight() const;
    // Seconds of the disappear (or appear) animation or effect; 0.01 when there is none.
    double closingSeconds() const;

    // Letters and markup (DialogMarkup.cpp).
    void Add(const std::vector<std::string>& letters);
    void AddMarkup(const MarkupRecord& record);
    void ApplyMarkup(const MarkupRecord& record);
    // The letters of a script variable's text form, cut by UTF-8 characters; none without a value.
    std::vector<std::string> EqualMarkup(const std::string& variable) const;

    // Typing (DialogTyping.cpp).
    void insertPendingString(const std::vector<std::string>& letters);
    // Carries out the first queue item; false when it took none (empty queue, no background, or a
    // letter that cannot be placed because the record has no width: it stays queued).
    bool CreateOneWord();
    void run();
    void stop();
    // A tap on the click catcher, the advance key, or a direct call by the skip commands.
    void tapHandler();
    bool isAllLettersShow() const;
    void showAllLetters();
    void Clear();
    void Reset();
    void ClearShowingCache();

    // Link blocks (DialogLinks.cpp).
    std::shared_ptr<ConnectBlock> createConnectBlock(const std::string& label);
    // Fits the block under its run's letters on the current line: bottom y in window coordinates.
    void connectBlockModify(ConnectBlock& block, double bottomY, double width, double height);

    // Saves and loads (DialogShowing.cpp). The showing record as a save stores it: empty while the
    // window was cleared after its last text.
    nlohmann::json savedShowingWords() const;
    // The index a save stores for each wait; none when no thread waits or it was answered.
    std::optional<int> savedCallstack() const;
    std::optional<int> savedFrameStopCallstack() const;
    // Writes a saved record back: Add and AddMarkup for each entry in order, then run.
    void replay(const std::vector<ShowingEntry>& entries);
    // Takes thread indices read from a save: each is kept only when the machine has a live thread
    // there, as the ThreadRef of that thread; any other value (none, -1, out of range, ended)
    // leaves no wait.
    void restoreWaits(std::optional<int> callstack, std::optional<int> frameStopCallstack);

    // Fields (names as the window's record has them).
    std::map<std::string, std::shared_ptr<DialogConfig>> configs;
    std::optional<std::string> configIdx{"대화"};
    std::optional<std::string> name;
    bool nameDirty = false;  // set by setName when the name changes; never cleared
    std::shared_ptr<Node> background, nameWindow, cursor;
    bool needUpdate = true;
    bool enableInputWait = true;
    double timerWait = 0;
    bool cursorUpdateDisable = false;

    std::deque<QueueItem> nextBuildWords;
    std::vector<DialogLetter> allwords;
    std::deque<std::shared_ptr<Label>> animWords;
    double lastX = 0, lastY = 0, lastMaxY = 0;
    StyleOverrides defaults;  // `default`
    std::vector<std::shared_ptr<ConnectBlock>> connects;
    bool isConnectBlockBuilted = false;
    std::shared_ptr<ConnectBlock> lastCreatedblcks;
    double lastCreatedblckWidth = 0;
    bool wait = false;
    WaitingThread callstack, frameStopCallstack;
    bool running = false;
    std::vector<ShowingEntry> showingWords;
    bool showingDelFlag = false;

private:
    // The selected record; a printed line and an empty record when the id has none.
    const DialogConfig& selected() const;
    vm::Machine* machine() const;
    // Pauses the writing thread and records it as waiting.
    WaitingThread pauseWriter();
    // Resumes the waiting thread once; nothing when it was answered or ended.
    void answer(WaitingThread& waiting);
    void answerAt(WaitingThread& waiting, const std::string& label);

    std::shared_ptr<Node> makeBox(const std::string& id, const std::optional<std::string>& picture, double w,
                                  double h, const std::optional<ColorList>& color, const char* what);
    void playWindowAnimation(bool appear);
    void closeWindow();
    // What the closing timer does when it fires; nothing once the window is gone.
    static std::function<void(Timer&, double)> closedFunction(std::weak_ptr<Dialog*> token);
    void dimLetters();

    // Typing steps.
    void typingTick(Timer& timer, double dt);
    void applyControl(const QueueItem& item);
    void applyStyle(const StyleChange& change);
    void typeLetter(const std::string& letter);
    void placeLetter(Label& label, double x, double y, double w, double h) const;
    void styleLetter(Label& label, const DialogConfig& c) const;
    std::shared_ptr<Label> lastLetter() const;
    Timer* typingTimer() const;
    void playSound(const char* id, const std::optional<std::string>& file);

    // Input wiring (DialogInput.cpp): the click catcher, the advance key and link blocks reach the
    // touch manager and the scene's key hooks only here.
    void listenForTaps(const std::shared_ptr<Node>& catcher);
    void stopListening();
    void listenOnBlock(const std::shared_ptr<Node>& block);

    Api& api_;
    Backlog& backlog_;
    SoundRegistry& sounds_;
    std::shared_ptr<Dialog*> self_ = std::make_shared<Dialog*>(this);
    DialogConfig emptyConfig_;                          // in use while the selected id has no record
    mutable std::optional<std::string> missingPrinted_;  // the missing id printed last
    const DialogConfig* widthWarned_ = nullptr;          // the record whose missing width was printed
    double windowH_ = 0, nameH_ = 0;                    // content heights taken when each was made
};

}  // namespace kova
