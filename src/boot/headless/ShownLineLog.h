#pragma once
// The headless runner's log of the lines given to the text window (--line-log): the letters and
// the "=" markup's variable text gathered since the last wait for a click, written at the "클릭"
// markup as one JSON line {"time", "text", "at": [{"macro", "instruction"}, ...]}, the writing
// thread's frames outermost first. The file is appended to, so that runs over one folder add up.
// A write that fails (a full disk) prints its line and ends the log: nothing is appended after it.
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
    // Whether a line could not be written.
    bool failed() const { return failed_; }
    void text(const vm::Machine& machine, const std::vector<std::string>& characters);
    void markup(const vm::Machine& machine, const std::string& name, const std::vector<std::string>& args);

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    std::function<double()> gameTime_;
    std::string pending_;
};

}  // namespace boot
