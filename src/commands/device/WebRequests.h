#pragma once
// The web requests of "인터넷연결" on libcurl's multi interface; nothing here blocks a frame.
// start() hands a request to curl; while any is in flight, one scheduler entry moves the transfers
// on once a tick and calls each completion there, on the main thread, after the request has left
// the table (a completion may start new requests).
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

namespace engine {
class Scheduler;
}

namespace commands {

struct WebLimits {
    long connectSeconds = 10;
    long totalSeconds = 60;
    std::size_t maxReply = 8u << 20;
    static constexpr long kMaxRedirects = 5;
};

struct WebReply {
    int readyState = 4;   // 4: the exchange ended (also for failures, with status 0)
    long status = 0;      // the HTTP status; 0 when no reply was had
    std::string text;     // the reply's body
    std::string failure;  // why no reply was had; empty when one was
};

class WebRequests {
public:
    using Completion = std::function<void(const WebReply&)>;
    enum class Method { Get, Post };

    explicit WebRequests(engine::Scheduler& scheduler, WebLimits limits = {});
    ~WebRequests();
    WebRequests(const WebRequests&) = delete;
    WebRequests& operator=(const WebRequests&) = delete;

    // GET appends a non-empty body to the address as its query; POST sends it as a form. Nothing,
    // or why the request was not started (then `done` is never called).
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
