#include "commands/device/WebRequests.h"

#include <curl/curl.h>

#include <map>
#include <utility>
#include <vector>

#include "engine/media/Scheduler.h"
#include "engine/platform/Browser.h"

namespace commands {
namespace {

void initCurlOnce() {
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)initialised;
}

struct Transfer {
    CURL* easy = nullptr;
    std::string url;
    std::string body;
    std::string reply;
    std::size_t maxReply = 0;
    bool tooLarge = false;
    WebRequests::Completion done;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t.reply.size() + n > t.maxReply) {
        t.tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    t.reply.append(data, n);
    return n;
}

}  // namespace

struct WebRequests::Impl {
    engine::Scheduler& scheduler;
    WebLimits limits;
    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;
    engine::ScheduleId entry = 0;

    Impl(engine::Scheduler& s, WebLimits l) : scheduler(s), limits(l) {
        initCurlOnce();
        multi = curl_multi_init();
    }
    ~Impl() {
        if (entry) scheduler.unschedule(entry);
        for (auto& [easy, t] : transfers) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
        }
        curl_multi_cleanup(multi);
    }

    void schedule(WebRequests& owner) {
        if (!entry) entry = scheduler.schedule([&owner](float) { owner.poll(); });
    }
    void unscheduleWhenIdle() {
        if (transfers.empty() && entry) {
            scheduler.unschedule(entry);
            entry = 0;
        }
    }
};

WebRequests::WebRequests(engine::Scheduler& scheduler, WebLimits limits)
    : impl_(std::make_unique<Impl>(scheduler, limits)) {}

WebRequests::~WebRequests() = default;

std::size_t WebRequests::inFlight() const { return impl_->transfers.size(); }

std::optional<std::string> WebRequests::start(Method method, const std::string& address, const std::string& body,
                                              Completion done) {
    if (!engine::isOpenableUrl(address)) return "the address is not an http or https address";
    if (!impl_->multi) return "the web client could not be started";
    auto t = std::make_unique<Transfer>();
    t->url = address;
    t->body = body;
    t->maxReply = impl_->limits.maxReply;
    t->done = std::move(done);
    if (method == Method::Get && !body.empty()) t->url += (address.find('?') == std::string::npos ? "?" : "&") + body;
    CURL* easy = curl_easy_init();
    if (!easy) return "the web client could not make a request";
    t->easy = easy;

    curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, WebLimits::kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, impl_->limits.connectSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, impl_->limits.totalSeconds);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(impl_->limits.maxReply));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    if (method == Method::Post) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->body.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
    }
    if (curl_multi_add_handle(impl_->multi, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        return "the web client could not take the request";
    }
    impl_->transfers.emplace(easy, std::move(t));
    impl_->schedule(*this);
    return std::nullopt;
}

void WebRequests::poll() {
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    std::vector<std::pair<std::unique_ptr<Transfer>, WebReply>> ended;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        auto it = impl_->transfers.find(easy);
        if (it == impl_->transfers.end()) continue;
        WebReply reply;
        if (msg->data.result == CURLE_OK) {
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.status);
            reply.text = std::move(it->second->reply);
        } else {
            reply.failure = it->second->tooLarge ? "the reply is larger than " + std::to_string(impl_->limits.maxReply) + " bytes"
                                                 : curl_easy_strerror(msg->data.result);
        }
        curl_multi_remove_handle(impl_->multi, easy);
        curl_easy_cleanup(easy);
        ended.emplace_back(std::move(it->second), std::move(reply));
        impl_->transfers.erase(it);
    }
    impl_->unscheduleWhenIdle();
    for (auto& [t, reply] : ended) t->done(reply);
}

}  // namespace commands
