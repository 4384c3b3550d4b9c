#pragma once
// The tool link's lines: to the remote screen's log panel, and a few to the console only.
#include <functional>
#include <string>
#include <string_view>

namespace boot {

class LinkLog {
public:
    explicit LinkLog(std::function<void(const std::string&)> panel) : panel_(std::move(panel)) {}
    // A panel line (the console when the host gives no panel).
    void operator()(const std::string& line) const;
    static void console(std::string_view line);

private:
    std::function<void(const std::string&)> panel_;
};

// Bytes below 0x20 and 0x7F as \xNN, so that a name from the network cannot forge log lines.
std::string printable(std::string_view text);

}  // namespace boot
