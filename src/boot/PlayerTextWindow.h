#pragma once
// Where the machine's text and markup instructions go: the text window. Until the display API's
// text window is part of the player, the printing form stands in and writes them to the console.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kova {
class Api;
}
namespace vm {
class Machine;
}

namespace boot {

class TextWindow {
public:
    virtual ~TextWindow() = default;
    virtual void addText(vm::Machine& machine, const std::vector<std::string>& characters) = 0;
    virtual void addMarkup(vm::Machine& machine, const std::string& name, const std::vector<std::string>& args) = 0;
};

// Prints "text: ..." and "markup: NAME arg ..." through the machine.
class PrintedTextWindow : public TextWindow {
public:
    void addText(vm::Machine& machine, const std::vector<std::string>& characters) override;
    void addMarkup(vm::Machine& machine, const std::string& name, const std::vector<std::string>& args) override;
};

// Made once, when the display API exists.
using TextWindowFactory = std::function<std::unique_ptr<TextWindow>(kova::Api&)>;

}  // namespace boot
