#pragma once
#include <memory>
#include <string>

namespace engine {

class Window;

// A modal message with one button.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual void show(const std::string& text, const std::string& title) = 0;
};

// Headless: the message is printed. Otherwise a system dialog over the window (which may be null);
// when no dialog can be shown the message is printed too.
std::unique_ptr<MessageBox> makeMessageBox(bool headless, const Window* window = nullptr);

}  // namespace engine
