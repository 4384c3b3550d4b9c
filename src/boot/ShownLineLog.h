#pragma once
// The headless runner's log of the lines given to the text window (--line-log): the letters and
// the "=" markup's variable text gathered since the last wait for a click, written at the "클릭"
// markup as one JSON line {"time", "text", "at": [{"macro", "instruction"}, ...]}, the writing
// thread's frames outermost first. The file is appended to, so that runs over one folder add up.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vm {
class Machine;
}

namespace boot {

class ShownLineLog {
public:
    // open() is false when the file cannot be opened for appending.
    ShownLineLog(const std::string& path, std::function<double()> gameTime);
    ~ShownLineLog();
    ShownLineLog(const ShownLineLog&) = delete;
    ShownLineLog& operator=(const ShownLineLog&) = delete;

    bool open() const { return file_ != nullptr; }
    void text(const vm::Machine& machine, const std::vector<std::string>& characters);
    void markup(const vm::Machine& machine, const std::string& name, const std::vector<std::string>& args);

private:
    std::FILE* file_ = nullptr;
    std::function<double()> gameTime_;
    std::string pending_;
};

}  // namespace boot
