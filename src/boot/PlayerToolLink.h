#pragma once
// How the player starts the tool link in a development build (no export marker), and what it offers
// the link. The link itself is built apart; a build with KOVA_TOOL_LINK off leaves it out, and so
// does a player given no starter.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Scheduler;
}

namespace boot {

struct ToolLinkOptions {
    std::string broadcast;   // --broadcast; empty: asked of the system (GetBroadcastAddr)
    int toolPort = 45674;    // --tool-port: the TCP server
    int announcePort = 45675;
};

// The player's side of the link; main thread only.
class ToolLinkPlayer {
public:
    virtual ~ToolLinkPlayer() = default;
    // The run-scene sequence; returns when the scene's first thread has run to its first pause.
    virtual void RunScene(const std::string& scene, std::optional<int> line) = 0;
    virtual void RemoteLog(const std::string& text) = 0;
    // Whether a run-scene sequence has forgotten the remote screen's log panel since it was built.
    virtual bool remoteLogForgotten() const = 0;
    // Builds the remote screen again for the window's size.
    virtual void ShowRemoteScreen() = 0;
    virtual void setProgress(double percent) = 0;
    // Ends with "/".
    virtual const std::string& writablePath() const = 0;
    virtual void dropModules(std::string_view lastComponent) = 0;
    virtual engine::Scheduler& scheduler() = 0;
};

// A running link; it stops when destroyed.
class ToolLinkRunning {
public:
    virtual ~ToolLinkRunning() = default;
};

using ToolLinkStarter = std::function<std::unique_ptr<ToolLinkRunning>(ToolLinkPlayer&, const ToolLinkOptions&)>;

}  // namespace boot
