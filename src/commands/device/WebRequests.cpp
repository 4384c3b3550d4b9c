/*
 * Pairs each request with its completion through a numeric id: start() hands the transfer engine
 * the id and files the completion under it in the waiting table, and poll() turns the ids of ended
 * transfers back into calls. The scheduler entry follows that table: start() adds it when there is
 * none, and poll() drops it once nothing waits. The engine, once made, is kept for later requests.
 */
#include "commands/device/WebRequests.h"

#include <map>
#include <utility>
#include <vector>

#include "base/LoadableModule.h"
#include "commands/device/curl/CurlEntry.h"
#include "engine/media/Scheduler.h"
#include "engine/platform/Browser.h"

namespace commands {

struct WebRequests::Impl {
    engine::Scheduler& scheduler;
    WebLimits limits;
    const base::LoadableModule& module;
    std::unique_ptr<WebTransfers> transfers;  // made at the first request
    std::map<std::uint64_t, Completion> waiting;
    std::uint64_t lastId = 0;
    engine::ScheduleId entry = 0;

    Impl(engine::Scheduler& s, WebLimits l, const base::LoadableModule& m) : scheduler(s), limits(l), module(m) {}
    ~Impl() {
        // The entry's callback holds a reference to the WebRequests that owns this Impl, so it
        // must not outlive it.
        if (entry) scheduler.unschedule(entry);
    }

    std::optional<std::string> makeTransfers() {
        auto* make = module.entry<CurlTransfersFunction>();
        // A failure here leaves transfers null, so the next start() tries again.
        if (!make) return "the web module cannot be loaded: " + module.error();
        make(limits, transfers);
        if (!transfers) return "the web client could not be started";
        return std::nullopt;
    }
    void schedule(WebRequests& owner) {
        if (!entry) entry = scheduler.schedule([&owner](float) { owner.poll(); });
    }
    void unscheduleWhenIdle() {
        if (waiting.empty() && entry) {
            scheduler.unschedule(entry);
            entry = 0;
        }
    }
};

const base::LoadableModule& WebRequests::installedModule() {
    static const base::LoadableModule module(
        base::LoadableModule::besideProgram(kCurlModuleFile, KOVA_CURL_MODULE_BUILD_PATH), kCurlTransfersSymbol);
    return module;
}

WebRequests::WebRequests(engine::Scheduler& scheduler, WebLimits limits, const base::LoadableModule& module)
    : impl_(std::make_unique<Impl>(scheduler, limits, module)) {}

WebRequests::~WebRequests() = default;

std::size_t WebRequests::inFlight() const { return impl_->waiting.size(); }

std::optional<std::string> WebRequests::start(Method method, const std::string& address, const std::string& body,
                                              Completion done) {
    if (!engine::isOpenableUrl(address)) return "the address is not an http or https address";
    if (!impl_->transfers)
        if (auto failed = impl_->makeTransfers()) return failed;
    std::string url = address;
    // The body is joined as it stands: "a=1" turns "/p" into "/p?a=1" and "/p?x=2" into
    // "/p?x=2&a=1".
    if (method == Method::Get && !body.empty()) url += (address.find('?') == std::string::npos ? "?" : "&") + body;
    const std::uint64_t id = ++impl_->lastId;
    if (auto refused = impl_->transfers->start(id, method, url, method == Method::Post ? body : std::string()))
        return refused;
    impl_->waiting.emplace(id, std::move(done));
    impl_->schedule(*this);
    return std::nullopt;
}

void WebRequests::poll() {
    if (!impl_->transfers) return;
    std::vector<WebTransfers::Ended> ended;
    impl_->transfers->poll(ended);
    std::vector<std::pair<Completion, WebReply>> calls;
    for (auto& e : ended) {
        auto it = impl_->waiting.find(e.id);
        if (it == impl_->waiting.end()) continue;
        calls.emplace_back(std::move(it->second), std::move(e.reply));
        impl_->waiting.erase(it);
    }
    impl_->unscheduleWhenIdle();
    // Called last, from a local list: a completion may call start(), which adds to waiting and
    // needs entry already reset to schedule itself again.
    for (auto& [done, reply] : calls) done(reply);
}

}  // namespace commands
