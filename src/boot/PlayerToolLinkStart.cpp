/*
 * Joins the player to the tool link: the options become the link's config, the player's methods
 * become its callbacks, and a scheduler entry drives it until the returned object is destroyed.
 */
#include "boot/PlayerToolLinkStart.h"

#include "boot/toollink/ToolLink.h"
#include "engine/media/Scheduler.h"

namespace boot {
namespace {

class RunningLink : public ToolLinkRunning {
public:
    // The callbacks keep a reference to the player, so the player and its scheduler must outlive
    // this object.
    RunningLink(ToolLinkPlayer& player, const ToolLinkOptions& options)
        : scheduler_(player.scheduler()), link_(config(options), host(player)) {
        entry_ = scheduleToolLink(scheduler_, link_);
    }
    // The entry goes first, while link_ still exists: members are destroyed only after this body.
    ~RunningLink() override { scheduler_.unschedule(entry_); }

private:
    static ToolLinkConfig config(const ToolLinkOptions& options) {
        ToolLinkConfig c;
        c.broadcastAddress = options.broadcast;
        c.toolPort = static_cast<uint16_t>(options.toolPort);
        c.announcePort = static_cast<uint16_t>(options.announcePort);
        return c;
    }
    static ToolLinkHost host(ToolLinkPlayer& player) {
        ToolLinkHost h;
        h.log = [&player](const std::string& line) { player.RemoteLog(line); };
        h.rebuildRemoteScreen = [&player] {
            // A screen whose log panel is still current is left as it is, with its lines.
            if (player.remoteLogForgotten()) player.ShowRemoteScreen();
        };
        // A line of 0 or less counts as none: 12 is passed on as 12, 0 as nullopt.
        h.runScene = [&player](const std::string& scene, int line) {
            player.RunScene(scene, line > 0 ? std::optional<int>(line) : std::nullopt);
            return true;
        };
        h.dropModule = [&player](std::string_view name) { player.dropModules(name); };
        h.progress = [&player](double percent) { player.setProgress(percent); };
        h.writableFolder = player.writablePath();
        return h;
    }

    engine::Scheduler& scheduler_;
    ToolLink link_;
    engine::ScheduleId entry_ = 0;
};

}  // namespace

std::unique_ptr<ToolLinkRunning> startToolLink(ToolLinkPlayer& player, const ToolLinkOptions& options) {
    return std::make_unique<RunningLink>(player, options);
}

}  // namespace boot
