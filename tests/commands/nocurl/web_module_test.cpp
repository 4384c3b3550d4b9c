// The web requests load the curl module at the first request and libcurl only with it. This
// program links no libcurl itself; its server is a real one on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "HttpServer.h"
#include "ProcessMaps.h"
#include "TempFolder.h"
#include "base/LoadableModule.h"
#include "commands/device/WebRequests.h"
#include "commands/device/curl/CurlEntry.h"
#include "engine/media/Scheduler.h"

using commands::WebReply;
using commands::WebRequests;
using testing_support::mapped;

namespace {

// Ticks the scheduler, in real time as well, until the reply came (or ten seconds pass).
bool tickUntil(engine::Scheduler& scheduler, const std::optional<WebReply>& reply) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!reply && std::chrono::steady_clock::now() < until) {
        scheduler.tick(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return reply.has_value();
}

}  // namespace

TEST(WebModuleLoading, AModuleThatCannotBeLoadedRefusesTheRequestWithTheReason) {
    ASSERT_FALSE(mapped("libcurl")) << "this program must not link libcurl";
    testing_support::TempFolder tmp;
    commandtest::HttpServer server;
    struct Case {
        std::string module;
        std::string says;
    } cases[] = {
        {tmp.path(commands::kCurlModuleFile), "cannot open shared object file"},
        {tmp.write("libnot-elf.so", std::string(4096, 'x')), "invalid ELF header"},
        {"libz.so.1", "undefined symbol: kova_curl_transfers_1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        const base::LoadableModule module(c.module, commands::kCurlTransfersSymbol);
        engine::Scheduler scheduler;
        WebRequests web(scheduler, {}, module);
        bool called = false;
        // Asked twice: the module is tried once, the reason stays.
        for (int i = 0; i < 2; ++i) {
            const auto refused = web.start(WebRequests::Method::Get, server.url("/ok"), "", [&](const WebReply&) { called = true; });
            ASSERT_TRUE(refused.has_value());
            EXPECT_EQ(refused->rfind("the web module cannot be loaded: ", 0), 0u) << *refused;
            EXPECT_NE(refused->find(c.says), std::string::npos) << *refused;
        }
        EXPECT_EQ(web.inFlight(), 0u);
        EXPECT_EQ(scheduler.size(), 0u) << "nothing polls";
        scheduler.tick(1.0f / 60);
        web.poll();
        EXPECT_FALSE(called);
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(mapped("libcurl"));
}

// Last in this program: it loads the module.
TEST(WebModuleLoading, TheFirstRequestLoadsTheModuleAndTheReplyComesOnTheMainThread) {
    ASSERT_FALSE(mapped("libcurl"));
    commandtest::HttpServer server;
    engine::Scheduler scheduler;
    WebRequests web(scheduler);
    EXPECT_EQ(web.start(WebRequests::Method::Get, "ftp://127.0.0.1/x", "", [](const WebReply&) {}),
              "the address is not an http or https address");
    EXPECT_FALSE(mapped("libcurl")) << "neither making the requests nor a refused address loads it";
    EXPECT_FALSE(mapped(commands::kCurlModuleFile));

    std::optional<WebReply> reply;
    std::thread::id calledOn;
    ASSERT_EQ(web.start(WebRequests::Method::Get, server.url("/echo"), "q=a+b",
                        [&](const WebReply& r) {
                            reply = r;
                            calledOn = std::this_thread::get_id();
                        }),
              std::nullopt);
    EXPECT_TRUE(mapped("libcurl"));
    EXPECT_TRUE(mapped(commands::kCurlModuleFile));
    EXPECT_EQ(web.inFlight(), 1u);
    ASSERT_TRUE(tickUntil(scheduler, reply));
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->text, "GET /echo?q=a+b ");
    EXPECT_EQ(reply->failure, "");
    EXPECT_EQ(web.inFlight(), 0u);
    EXPECT_EQ(scheduler.size(), 0u) << "the entry goes once nothing is in flight";

    // A POST's body goes as the form; a missing page is a reply with its status.
    reply.reset();
    ASSERT_EQ(web.start(WebRequests::Method::Post, server.url("/echo"), "a=1&b=2", [&](const WebReply& r) { reply = r; }),
              std::nullopt);
    ASSERT_TRUE(tickUntil(scheduler, reply));
    EXPECT_EQ(reply->text, "POST /echo a=1&b=2");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].contentType, "application/x-www-form-urlencoded");
}
