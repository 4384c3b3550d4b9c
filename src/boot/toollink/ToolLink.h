#pragma once
// The tool link: in development mode the player announces itself on the local network and serves
// the authoring tool over TCP (frames of ToolLinkFrame.h; the orders of ToolLinkOrders.h).
//
// Everything happens inside poll(), from one scheduler entry every 0.1 s on the main thread, and
// poll() never waits: sockets are non-blocking, each connection keeps its partial frame, a pushed
// file is written as it arrives, a digest list is checked over several passes. The link's clock is
// the sum of the dt it is given, so tests inject time.
#include <cstdint>
#include <memory>

#include "boot/toollink/ToolLinkConfig.h"
#include "boot/toollink/ToolLinkHost.h"
#include "engine/media/Scheduler.h"

namespace boot {

class Announcer;
class LinkLog;
class Server;

class ToolLink {
public:
    // Resolves the broadcast address and opens the announcement socket; the server opens at the
    // first poll. A problem is printed on the console and the rest goes on.
    ToolLink(ToolLinkConfig config, ToolLinkHost host);
    ~ToolLink();
    ToolLink(const ToolLink&) = delete;
    ToolLink& operator=(const ToolLink&) = delete;

    // One entry: the announcement when due, then one server pass. A poll from inside a host call of
    // the same link (the run-scene sequence ticking the scheduler) only counts the time.
    void poll(double dt);

    // The TCP port served, 0 while there is no server (the port could not be opened).
    uint16_t serverPort() const;
    size_t connectionCount() const;
    int announcementsSent() const;
    const std::string& broadcastAddress() const { return broadcast_; }

private:
    ToolLinkConfig config_;
    ToolLinkHost host_;
    std::unique_ptr<LinkLog> log_;
    std::unique_ptr<Announcer> announcer_;
    std::unique_ptr<Server> server_;
    std::string broadcast_;
    int64_t now_ = 0;
    bool started_ = false;
    bool polling_ = false;
};

// Installs poll() as an entry of the scheduler every interval seconds and returns its id.
engine::ScheduleId scheduleToolLink(engine::Scheduler& scheduler, ToolLink& link, float interval = 0.1f);

}  // namespace boot
