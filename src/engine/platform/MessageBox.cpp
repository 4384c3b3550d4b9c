/*
 * Delivers a message either to standard output or to an SDL dialog, the choice being fixed when
 * the box is made. Both ways share one print helper, which the dialog version falls back on when
 * SDL reports an error.
 */
#include "engine/platform/MessageBox.h"

#include "base/Log.h"

#include <SDL.h>

#include <cstdio>

#include "engine/gfx/detail/WindowNative.h"

namespace engine {
namespace {

void printMessage(const std::string& text, const std::string& title) {
    std::printf("[%s] %s\n", title.c_str(), text.c_str());
    // Flushed at once, since stdout may be buffered and the text would otherwise appear late.
    std::fflush(stdout);
}

class PrintedMessageBox final : public MessageBox {
public:
    void show(const std::string& text, const std::string& title) override { printMessage(text, title); }
};

class SdlMessageBox final : public MessageBox {
public:
    explicit SdlMessageBox(SDL_Window* window) : window_(window) {}
    void show(const std::string& text, const std::string& title) override {
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), window_) != 0) {
            base::logf("MessageBox: %s\n", SDL_GetError());
            printMessage(text, title);
        }
    }

private:
    // Borrowed: the window must outlive this box. Null gives a dialog without a parent.
    SDL_Window* window_;
};

}  // namespace

std::unique_ptr<MessageBox> makeMessageBox(bool headless, const Window* window) {
    if (headless)
        return std::make_unique<PrintedMessageBox>();
    return std::make_unique<SdlMessageBox>(window ? window->native().window : nullptr);
}

}  // namespace engine
