#pragma once
// What the tool link calls outside itself; the player fills it in. Every call comes from inside
// ToolLink::poll on the main thread. Empty functions are skipped (log: the console instead).
#include <functional>
#include <string>
#include <string_view>

namespace boot {

struct ToolLinkHost {
    // A line for the remote screen's log panel (the panel cuts it to 50 bytes).
    std::function<void(const std::string& line)> log;
    // At every "flst": build the remote screen again if a scene has run since it was last built.
    std::function<void()> rebuildRemoteScreen;
    // The run-scene sequence for a module path (".hbc" removed) from the instruction of a source line
    // (0: from the start). False when it failed; it logs its own failure line. "finish" is replied
    // either way.
    std::function<bool(const std::string& scene, int line)> runScene;
    // After a "tran" of "<name>.<ext>": drop every cached module whose last path component is <name>.
    std::function<void(std::string_view moduleName)> dropModule;
    // The transfer progress bar: files stored since the last "flst" (successful writes only) over
    // the files that "flst" asked for, in percent, within 0..100.
    std::function<void(double percent)> progress;
    // Where pushed files go and what "PATH" answers; the tool link writes nowhere else.
    std::string writableFolder;
};

}  // namespace boot
