/*
 * Passes a text and its title on to the engine's box.
 */
#include "native/NativeMessageBox.h"

#include "engine/platform/MessageBox.h"

namespace native {

void MessageBox(engine::MessageBox& box, const std::string& text, const std::string& title) { box.show(text, title); }

}  // namespace native
