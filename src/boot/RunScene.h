#pragma once
// The run-scene sequence: resets the machine and the display, reloads the manifests and the
// persistent variables, loads the command library and runs a scene, from the instruction that a
// source line maps to when one is given. The order lives here; the player carries out each step.
#include <optional>
#include <string>

namespace boot {

// The failure line of the remote screen's log, followed by the scene in double quotes.
inline constexpr const char* kRunSceneFailure = "저장된 메인 씬이 없습니다 : ";

class RunSceneSteps {
public:
    virtual ~RunSceneSteps() = default;
    // 1: the project record, read again, and ScreenReSize to its size.
    virtual void loadProjectRecord() = 0;
    // 2: the file and image manifests, read again.
    virtual void reloadManifests() = 0;
    // 3: the machine's init (persistent variables and the thread list stay).
    virtual void resetMachine() = 0;
    // 4: the display API (made once) and its keyframe animation manager's init with the machine.
    virtual void loadAnimationManager() = 0;
    // 5: pending persistent changes flushed, then "UserDefault.data" read into the machine.
    virtual void loadPersistentVariables() = 0;
    // 6: the display API's Clear.
    virtual void clearDisplay() = 0;
    // 7: the start index for a source line above 1 of the scene, through its file in the writable folder.
    virtual int mapLine(const std::string& scene, int line) = 0;
    // 8: the command library, loaded once per process, and its initialisation.
    virtual void loadCommandLibrary() = 0;
    // 9.
    virtual void awake() = 0;
    // 10, 11, 14: a new thread at the macro (a module opened under that name when needed).
    virtual void call(const std::string& macro, int startIndex) = 0;
    // Whether any module of that name is there (11: its absence is normal and silent).
    virtual bool moduleExists(const std::string& name) = 0;
    // 13: blocks for that long; in a fixed-step run the time passes as game time instead.
    virtual void wait(double seconds) = 0;
    // 15.
    virtual void forgetLogPanel() = 0;
    virtual void remoteLog(const std::string& line) = 0;
    virtual void print(const std::string& line) = 0;
};

// Runs the steps in order. A step that throws ends the sequence: the failure line is logged, the
// failure printed, and false returned. A scene that no module provides is no failure.
bool RunScene(RunSceneSteps& steps, const std::string& scene, std::optional<int> line);

}  // namespace boot
