/*
 * Joins the announcer, the server and the log into one object driven by poll(). The constructor
 * sets up all three but opens only the announcement socket. Each poll adds to the clock in
 * microseconds, lets the announcer send if due, opens the server the first time and gives it one
 * pass. The scheduler entry holds the link by reference, so the link must outlive it.
 */
#include "boot/toollink/ToolLink.h"

#include <cmath>

#include "boot/toollink/ToolLinkAnnouncer.h"
#include "boot/toollink/ToolLinkLog.h"
#include "boot/toollink/ToolLinkServer.h"
#include "native/BroadcastAddress.h"

namespace boot {

namespace {

// Zero, negative and NaN times become 0, so the clock never runs backwards; 0.1 s becomes 100000.
int64_t micros(double seconds) { return seconds > 0 ? std::llround(seconds * 1e6) : 0; }

}  // namespace

ToolLink::ToolLink(ToolLinkConfig config, ToolLinkHost host)
    : config_(std::move(config)),
      host_(std::move(host)),
      log_(std::make_unique<LinkLog>(host_.log)),
      announcer_(std::make_unique<Announcer>(platformTag(), micros(config_.announceSeconds))) {
    broadcast_ = config_.broadcastAddress.empty() ? native::GetBroadcastAddr() : config_.broadcastAddress;
    std::string error = announcer_->open(broadcast_, config_.announcePort);
    if (!error.empty()) LinkLog::console("tool link: no announcements: " + error);
    server_ = std::make_unique<Server>(config_, host_, *log_);
}

// Defaulted here, where the types behind the unique_ptr members are complete, as their deletion
// needs.
ToolLink::~ToolLink() = default;

void ToolLink::poll(double dt) {
    int64_t elapsed = micros(dt);
    now_ += elapsed;
    if (polling_) return;
    polling_ = true;
    // Clears the flag on every way out, an exception included; left set, it would end all later
    // polls at the check above.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{polling_};
    if (auto error = announcer_->advance(elapsed)) LinkLog::console("tool link: announcement failed: " + *error);
    if (!started_) {
        // Set before the open, so a failed open is logged once and not tried again here.
        started_ = true;
        (*log_)("리모트 실행");
        std::string error = server_->open();
        if (!error.empty()) (*log_)("리모트 서버 열기 실패 : " + error);
        else (*log_)("리모트 서버 정상 작동");
    }
    server_->pass(now_);
}

uint16_t ToolLink::serverPort() const { return server_->port(); }
size_t ToolLink::connectionCount() const { return server_->connectionCount(); }
int ToolLink::announcementsSent() const { return announcer_->sent(); }

engine::ScheduleId scheduleToolLink(engine::Scheduler& scheduler, ToolLink& link, float interval) {
    return scheduler.scheduleInterval([&link](float dt) { link.poll(dt); }, interval);
}

}  // namespace boot
