/*
 * Connects the text window to the Api and the machine, keeps its configurations, and pauses and
 * resumes the thread that writes into it. The machine hooks and the closing timer hold only a weak
 * token of self_, which the destructor drops before it takes the window down. A wait starts in
 * pauseWriter and ends through answer or answerAt, which mark it answered before they resume the
 * thread. Reset empties the queue and stops typing before Clear removes the nodes.
 */
#include "api/textwindow/Dialog.h"

#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/nodes/Label.h"
#include "api/nodes/Node.h"
#include "base/Log.h"
#include "vm/Machine.h"

namespace kova {

Dialog::Dialog(Api& api, Backlog& backlog, SoundRegistry& sounds) : api_(api), backlog_(backlog), sounds_(sounds) {
    api_.hooks.resetDialog = [this] { Reset(); };
    api_.hooks.clearShowingCache = [this] { ClearShowingCache(); };
    HandlerKinds::Kind closed;
    closed.timer = [token = std::weak_ptr<Dialog*>(self_)](const HandlerDescriptor&) { return closedFunction(token); };
    api_.handlerKinds().add(kClosedKind, std::move(closed));
}

Dialog::~Dialog() {
    api_.hooks.resetDialog = nullptr;
    api_.hooks.clearShowingCache = nullptr;
    self_.reset();  // callbacks still held by timers, nodes and the machine do nothing from here
    stop();
    Clear();
}

void Dialog::install(vm::Machine& machine) {
    std::weak_ptr<Dialog*> token = self_;
    auto window = [token]() -> Dialog& {
        auto self = token.lock();
        // The token is locked at each call, so a machine that outlives the window gets a script
        // error here instead of a dangling reference.
        if (!self) throw vm::ScriptError("there is no text window to write into");
        return **self;
    };
    machine.hooks.addText = [window](vm::Machine&, const std::vector<std::string>& letters) { window().Add(letters); };
    machine.hooks.addMarkup = [window](vm::Machine&, const std::string& name, const std::vector<std::string>& args) {
        window().AddMarkup(MarkupRecord{name, args, false});
    };
}

std::shared_ptr<DialogConfig> Dialog::config(const std::string& id) const {
    auto it = configs.find(id);
    return it == configs.end() ? nullptr : it->second;
}

void Dialog::SetConfig(const std::string& id, std::shared_ptr<DialogConfig> record) {
    if (!record) {
        base::logLine("text window: no configuration to store under " + id);
        return;
    }
    configs[id] = std::move(record);
}

// No id also drops the speaker's name. Choosing the id already in use skips the Reset, so the text
// on show and the style overrides stay.
void Dialog::UseConfig(const std::optional<std::string>& id) {
    if (!id) name.reset();
    if (id != configIdx) {
        needUpdate = true;
        defaults = {};
        Reset();
    }
    configIdx = id;
}

void Dialog::WaitConfig(bool inputWait, double delay) {
    enableInputWait = inputWait;
    timerWait = delay;
}

void Dialog::setName(const std::optional<std::string>& speaker) {
    if (speaker != name) nameDirty = true;
    name = speaker;
}

const DialogConfig& Dialog::selected() const {
    if (configIdx)
        if (auto it = configs.find(*configIdx); it != configs.end()) return *it->second;
    const std::string id = configIdx.value_or("(none)");
    // Remembering the id printed last keeps repeated calls from printing the same line again; a
    // different missing id prints anew.
    if (missingPrinted_ != id) {
        missingPrinted_ = id;
        base::logLine("text window: no configuration " + id + "; the window uses the defaults");
    }
    return emptyConfig_;
}

vm::Machine* Dialog::machine() const { return api_.XVM; }

WaitingThread Dialog::pauseWriter() {
    vm::Machine* m = machine();
    // Only a thread that is running its instruction or handler now is the writer; markup written
    // from outside any thread (a load writing the record back) pauses nothing.
    if (!m || !m->executing()) return {};
    if (m->current() != m->executing()) {
        base::logLine("text window: the writing thread is not the current one; it is not paused");
        return {};
    }
    // The reference is taken before the stop, while the check above still guarantees that the
    // writer is the current thread.
    WaitingThread waiting{m->currentRef(), false};
    m->stop();
    return waiting;
}

void Dialog::answer(WaitingThread& waiting) {
    if (!waiting.pending()) return;
    // Marked before the resume, so a further call for this wait finds nothing pending. The
    // reference is copied because the record may be replaced by a new wait.
    waiting.answered = true;
    const vm::ThreadRef ref = waiting.ref;
    if (vm::Machine* m = machine()) m->resume(ref);
}

void Dialog::answerAt(WaitingThread& waiting, const std::string& label) {
    if (!waiting.pending()) return;
    waiting.answered = true;
    vm::Machine* m = machine();
    if (!m) return;
    const vm::ThreadRef ref = waiting.ref;
    const vm::ThreadRef now = m->refOf(ref.index);
    // resumeAndGoBookmark takes a bare index, so the thread's identity must be checked here: a
    // wait on index 3 with serial 7 is dropped if index 3 now has serial 9. Indices start at 1,
    // hence the -1 into loops().
    if (!now.valid() || now.serial != ref.serial || !m->loops()[ref.index - 1]->alive) return;
    m->resumeAndGoBookmark(ref.index, label);
}

void Dialog::Clear() {
    if (background) {
        // The member is emptied before the detach, so code that the detach reaches no longer finds
        // a background.
        auto node = std::move(background);
        background.reset();
        api_.DetachDisplay(node, true);
    }
    if (nameWindow) {
        auto node = std::move(nameWindow);
        nameWindow.reset();
        api_.DetachDisplay(node, true);
    }
    cursor.reset();
    connects.clear();
    lastCreatedblcks.reset();
    isConnectBlockBuilted = false;
    allwords.clear();
    windowH_ = 0;
    nameH_ = 0;
}

// The style overrides are not cleared here; UseConfig clears them itself when the configuration
// changes.
void Dialog::Reset() {
    lastX = lastY = lastMaxY = 0;
    needUpdate = true;
    wait = false;
    animWords.clear();
    nextBuildWords.clear();
    stop();
    Clear();
}

void Dialog::ClearShowingCache() {
    showingWords.clear();
    showingDelFlag = false;
}

}  // namespace kova
