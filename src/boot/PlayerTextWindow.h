#pragma once
// Where the machine's text and markup instructions go: the display API's text window (`kova::Dialog`),
// or the printing form, which writes them to the console.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kova {
class Api;
class Backlog;
class Dialog;
class SoundRegistry;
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
    // The window that configurations go to; none for the printing form.
    virtual kova::Dialog* dialog() { return nullptr; }
};

// The display API's text window.
class DialogTextWindow : public TextWindow {
public:
    DialogTextWindow(kova::Api& api, kova::Backlog& backlog, kova::SoundRegistry& sounds);
    ~DialogTextWindow() override;
    void addText(vm::Machine& machine, const std::vector<std::string>& characters) override;
    void addMarkup(vm::Machine& machine, const std::string& name, const std::vector<std::string>& args) override;
    kova::Dialog* dialog() override { return dialog_.get(); }

private:
    std::unique_ptr<kova::Dialog> dialog_;
};

// Prints "text: ..." and "markup: NAME arg ..." through the machine.
class PrintedTextWindow : public TextWindow {
public:
    void addText(vm::Machine& machine, const std::vector<std::string>& characters) override;
    void addMarkup(vm::Machine& machine, const std::string& name, const std::vector<std::string>& args) override;
};

// Made once, when the display API exists; the player makes a DialogTextWindow when none is given.
using TextWindowFactory =
    std::function<std::unique_ptr<TextWindow>(kova::Api&, kova::Backlog&, kova::SoundRegistry&)>;

}  // namespace boot
