// Where the text window meets the touch manager and the scene's key hooks.
#include "api/Api.h"
#include "api/Scene.h"
#include "api/input/TouchManager.h"
#include "api/nodes/Node.h"
#include "api/textwindow/Dialog.h"

namespace kova {
namespace {

constexpr int kDefaultAdvanceKey = 59;  // space

}  // namespace

void Dialog::listenForTaps(const std::shared_ptr<Node>& catcher) {
    api_.AttachDisplay(catcher);
    api_.touchManager().registNode(catcher);
    Scene* scene = api_.scene().get();
    if (!scene) return;
    const int key = static_cast<int>(selected().keyName.value_or(kDefaultAdvanceKey));
    std::weak_ptr<Dialog*> token = self_;
    // The advance key stands for a tap on the window: a blocker put up over the window after it (a
    // slot screen, the backlog) silences the key as it silences taps.
    scene->registKeyboard(kKeyHookId, [token, key](int press, int code, const vm::Value&, std::optional<HookPoint>) {
        if (press != 0 || code != key) return;
        auto self = token.lock();
        if (!self) return;
        Dialog& dialog = **self;
        if (auto catcher = dialog.api_.FindNode(kTouchId); catcher && dialog.api_.touchManager().nodes.behindBlocker(*catcher))
            return;
        dialog.tapHandler();
    });
}

void Dialog::stopListening() {
    // Detaching takes the catcher out of the touch manager too (its exit handling).
    if (auto catcher = api_.FindNode(kTouchId)) api_.DetachDisplay(catcher, true);
    if (Scene* scene = api_.scene().get()) scene->unregistKeyboard(kKeyHookId);
}

void Dialog::listenOnBlock(const std::shared_ptr<Node>& block) { api_.touchManager().registNode(block); }

}  // namespace kova
