#pragma once
// The web requests of "인터넷연결"; nothing here blocks a frame. start() hands a request to the
// transfer engine of the curl module (libkova_curl.so, on libcurl's multi interface), loaded at the
// first request so that libcurl and its many libraries are not mapped before. While any request
// is in flight, one scheduler entry moves the transfers on once a tick and calls each completion
// there, on the main thread, after the request has left the table (a completion may start new
// requests).
//
// Only http and https addresses are fetched, redirects included (at most kMaxRedirects);
// certificates are checked against the system's store; a reply larger than maxReply bytes, a
// connection not made within connectSeconds or a transfer not done within totalSeconds ends as a
// failure. Addresses and bodies are never printed: they may carry secrets.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "commands/device/WebTransfers.h"

namespace base {
class LoadableModule;
}
namespace engine {
class Scheduler;
}

namespace commands {

class WebRequests {
public:
    using Completion = std::function<void(const WebReply&)>;
    using Method = WebMethod;

    // The curl module beside the running program, else the one of the build tree this was built in.
    static const base::LoadableModule& installedModule();

    explicit WebRequests(engine::Scheduler& scheduler, WebLimits limits = {},
                         const base::LoadableModule& module = installedModule());
    ~WebRequests();
    WebRequests(const WebRequests&) = delete;
    WebRequests& operator=(const WebRequests&) = delete;

    // GET appends a non-empty body to the address as its query; POST sends it as a form. Nothing,
    // or why the request was not started (then `done` is never called), a module that cannot be
    // loaded among the reasons.
    std::optional<std::string> start(Method method, const std::string& address, const std::string& body,
                                     Completion done);
    std::size_t inFlight() const;
    // One step of every transfer and the completions of those that ended (the scheduler's entry).
    void poll();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace commands
