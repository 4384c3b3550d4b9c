#include "boot/PlayerTextWindow.h"

#include "vm/Machine.h"

namespace boot {

void PrintedTextWindow::addText(vm::Machine& machine, const std::vector<std::string>& characters) {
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
