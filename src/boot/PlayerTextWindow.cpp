/*
 * Holds two text windows with the same pair of calls: one joins what it is given into a line and
 * prints it through the machine, the other passes it to the dialog it owns.
 */
#include "boot/PlayerTextWindow.h"

#include "api/textwindow/Dialog.h"
#include "vm/Machine.h"

namespace boot {

void PrintedTextWindow::addText(vm::Machine& machine, const std::vector<std::string>& characters) {
    // The pieces are joined without a separator: "H" and "i" print as "text: Hi".
    std::string line = "text: ";
    for (const auto& c : characters) line += c;
    machine.print(line);
}

void PrintedTextWindow::addMarkup(vm::Machine& machine, const std::string& name, const std::vector<std::string>& args) {
    std::string line = "markup: " + name;
    for (const auto& a : args) line += " " + a;
    machine.print(line);
}

}  // namespace boot

namespace boot {

DialogTextWindow::DialogTextWindow(kova::Api& api, kova::Backlog& backlog, kova::SoundRegistry& sounds)
    : dialog_(std::make_unique<kova::Dialog>(api, backlog, sounds)) {}

// Defined here, where Dialog.h is included, because deleting the owned dialog needs its complete
// type.
DialogTextWindow::~DialogTextWindow() = default;

void DialogTextWindow::addText(vm::Machine&, const std::vector<std::string>& characters) { dialog_->Add(characters); }

void DialogTextWindow::addMarkup(vm::Machine&, const std::string& name, const std::vector<std::string>& args) {
    dialog_->AddMarkup(kova::MarkupRecord{name, args, false});
}

}  // namespace boot
