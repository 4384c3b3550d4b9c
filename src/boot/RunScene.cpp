#include "boot/RunScene.h"

#include <exception>

#include "boot/ProjectInfo.h"

namespace boot {

bool RunScene(RunSceneSteps& steps, const std::string& scene, std::optional<int> line) {
    try {
        steps.loadProjectRecord();
        steps.reloadManifests();
        steps.resetMachine();
        steps.loadAnimationManager();
        steps.loadPersistentVariables();
        steps.clearDisplay();
        // Line 1, or no line, is the first instruction without reading the module file.
        int start = line && *line > 1 ? steps.mapLine(scene, *line) : line.value_or(1);
        steps.loadCommandLibrary();
        steps.awake();
        steps.call(package::kMacroModule, 0);
        if (steps.moduleExists(package::kStartupScene)) steps.call(package::kStartupScene, 0);
        // Also a line below 1: the first instruction.
        if (start < 1) start = 1;
        steps.wait(0.5);
        steps.call(scene, start);
        steps.forgetLogPanel();
        return true;
    } catch (const std::exception& e) {
        steps.remoteLog(std::string(kRunSceneFailure) + "\"" + scene + "\"");
        steps.print("run-scene sequence for " + scene + " failed: " + e.what());
        return false;
    }
}

}  // namespace boot
