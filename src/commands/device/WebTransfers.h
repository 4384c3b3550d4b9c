#pragma once
// What the web requests hand to the transfer engine of the module libkova_curl.so, and what comes
// back. The module is built with the player and by the same compiler, so C++ types cross.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

enum class WebMethod { Get, Post };

// The transfers in flight, moved on by poll() on the thread that owns them. Only http and https are
// fetched, redirects included, certificates checked, within the limits it was made with.
class WebTransfers {
public:
    struct Ended {
        std::uint64_t id = 0;
        WebReply reply;
    };

    virtual ~WebTransfers() = default;
    // Starts fetching url (a POST sends body as a form) under id; nothing, or why it was not taken.
    virtual std::optional<std::string> start(std::uint64_t id, WebMethod method, const std::string& url,
                                             const std::string& body) = 0;
    // One step of every transfer; those that ended are appended, in the order they ended.
    virtual void poll(std::vector<Ended>& ended) = 0;
};

}  // namespace commands
