// The curl module: the web requests' transfers on libcurl's multi interface.
#include <curl/curl.h>

#include <map>
#include <memory>
#include <utility>

#include "commands/device/curl/CurlEntry.h"

namespace commands {
namespace {

// What one transfer needs while libcurl works on it. libcurl keeps raw pointers to this object and
// to the text of body, so neither may move or change until the easy handle is cleaned up.
struct Transfer {
    std::uint64_t id = 0;
    std::string url;
    std::string body;
    std::string reply;
    std::size_t maxReply = 0;
    bool tooLarge = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // A reply of exactly maxReply bytes passes: with a limit of 10 and 8 held, 2 more are taken,
    // while 3 end the transfer and none of them is kept.
    if (t.reply.size() + n > t.maxReply) {
        t.tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    t.reply.append(data, n);
    return n;
}

class CurlTransfers final : public WebTransfers {
public:
    static std::unique_ptr<WebTransfers> make(const WebLimits& limits) {
        // Static, so libcurl is initialised once per process; a failure is remembered and every
        // later call returns null too.
        static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (initialised != CURLE_OK) return nullptr;
        CURLM* multi = curl_multi_init();
        if (!multi) return nullptr;
        return std::unique_ptr<WebTransfers>(new CurlTransfers(limits, multi));
    }

    ~CurlTransfers() override {
        // Each easy handle leaves the multi handle before it is cleaned up, and the multi handle
        // goes last. The Transfer objects are freed after this body, when libcurl no longer points
        // at them.
        for (auto& [easy, t] : transfers_) {
            curl_multi_remove_handle(multi_, easy);
            curl_easy_cleanup(easy);
        }
        curl_multi_cleanup(multi_);
    }

    std::optional<std::string> start(std::uint64_t id, WebMethod method, const std::string& url,
                                     const std::string& body) override {
        auto t = std::make_unique<Transfer>();
        t->id = id;
        t->url = url;
        t->body = body;
        t->maxReply = limits_.maxReply;
        CURL* easy = curl_easy_init();
        if (!easy) return "the web client could not make a request";

        curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, WebLimits::kMaxRedirects);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, limits_.connectSeconds);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, limits_.totalSeconds);
        // Acts on a length the server announces; collect() counts the bytes that arrive, which
        // covers replies without one.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxReply));
        // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
        if (method == WebMethod::Post) {
            // Setting the fields is what makes this a POST. libcurl does not copy them, hence the
            // copy in t; the explicit size lets a body with zero bytes go out whole.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->body.c_str());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
        }
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
            curl_easy_cleanup(easy);
            return "the web client could not take the request";
        }
        // Moving the pointer leaves the Transfer at the address libcurl was given.
        transfers_.emplace(easy, std::move(t));
        return std::nullopt;
    }

    void poll(std::vector<Ended>& ended) override {
        int running = 0;
        curl_multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            auto it = transfers_.find(easy);
            if (it == transfers_.end()) continue;
            Transfer& t = *it->second;
            Ended done;
            done.id = t.id;
            // CURLE_OK means the exchange completed, not that the server agreed: a 404 lands here
            // with status 404, its body as text and an empty failure.
            if (msg->data.result == CURLE_OK) {
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &done.reply.status);
                done.reply.text = std::move(t.reply);
            } else {
                done.reply.failure = t.tooLarge ? "the reply is larger than " + std::to_string(limits_.maxReply) + " bytes"
                                                : curl_easy_strerror(msg->data.result);
            }
            // msg is no longer valid once the handle is removed, and t dies with the erase, so
            // both are read into done before this.
            curl_multi_remove_handle(multi_, easy);
            curl_easy_cleanup(easy);
            transfers_.erase(it);
            ended.push_back(std::move(done));
        }
    }

private:
    CurlTransfers(const WebLimits& limits, CURLM* multi) : limits_(limits), multi_(multi) {}

    WebLimits limits_;
    CURLM* multi_;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace
}  // namespace commands

// The C linkage keeps the name unmangled, so it can be looked up as kCurlTransfersSymbol; the
// parameters must stay in step with CurlTransfersFunction.
extern "C" __attribute__((visibility("default"))) void kova_curl_transfers_1(const commands::WebLimits& limits,
                                                                             std::unique_ptr<commands::WebTransfers>& out) {
    out = commands::CurlTransfers::make(limits);
}
