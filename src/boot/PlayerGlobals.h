#pragma once
// The start-up's globals, as scripts and commands see them.
#include <string>

namespace boot {

struct PlayerGlobals {
    std::string PROJ_TITLE = "kova remote";  // the window title
    bool IS_RELEASE = false;                 // an exported build
    bool _FULLSCREEN = false;                // exported builds: the desktop window is full screen
    int WIN_WIDTH = 0;                       // the design size: 0 until the window exists
    int WIN_HEIGHT = 0;
};

}  // namespace boot
