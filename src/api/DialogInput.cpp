// Where the text window meets the touch manager and the scene's key hooks.
#include "api/Api.h"
#include "api/Dialog.h"
#include "api/Node.h"

namespace kova {

void Dialog::listenForTaps(const std::shared_ptr<Node>& catcher) {
    api_.AttachDisplay(catcher);
    if (api_.hooks.touchRegistNode) api_.hooks.touchRegistNode(*catcher);
}

void Dialog::stopListening() {
    // Detaching takes the catcher out of the touch manager too (its exit handling).
    if (auto catcher = api_.FindNode(kTouchId)) api_.DetachDisplay(catcher, true);
}

void Dialog::listenOnBlock(const std::shared_ptr<Node>& block) {
    if (api_.hooks.touchRegistNode) api_.hooks.touchRegistNode(*block);
}

}  // namespace kova
