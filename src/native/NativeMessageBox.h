#pragma once
// The message box operation of the native utility module.
#include <string>

namespace engine {
class MessageBox;
}

namespace native {

// A modal message with one button (printed as "[title] text" when headless).
void MessageBox(engine::MessageBox& box, const std::string& text, const std::string& title);

}  // namespace native
