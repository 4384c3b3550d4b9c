#pragma once
// A screenshot of the running scene at the design size, drawn into an offscreen target and written
// as PNG (a temporary file renamed into place). Needs the GL context; draws nothing on the screen.
#include <optional>
#include <string>

namespace engine {
class Director;
}

namespace boot {

// An error message on failure.
std::optional<std::string> saveScreenshot(engine::Director& director, const std::string& path);

}  // namespace boot
