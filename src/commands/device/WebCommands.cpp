// "인터넷연결": a GET or POST of form-encoded pairs. The calling thread pauses until the reply; the
// reply's text is its result for a status of 200 to 206, otherwise two lines are printed and the
// result stays 0. The wait holds the thread's ThreadRef, so a reply for a thread that ended or
// that a load replaced resumes nothing.
#include <algorithm>
#include <cctype>
#include <string>

#include "api/Api.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/Families.h"
#include "commands/OutsideWaits.h"
#include "commands/device/WebRequests.h"
#include "vm/Machine.h"
#include "vm/TryCatch.h"
#include "vm/values/TextUtils.h"

namespace commands {
namespace {

constexpr const char* kCommand = "인터넷연결";

vm::Value required(const Args& a, const char* arg) {
    vm::Value v = a.raw(arg);
    if (v.isNil()) throw vm::ScriptError(std::string("인터넷연결 needs ") + arg);
    return v;
}

// 키i=값i joined by "&"; a missing key or value leaves its item empty, its "&" kept. Keys go as written.
std::string formBody(const Args& a, int pairs) {
    std::string body;
    for (int i = 1; i <= pairs; ++i) {
        if (i > 1) body += '&';
        const vm::Value key = a.raw("키" + std::to_string(i)), value = a.raw("값" + std::to_string(i));
        if (key.isNil() || value.isNil()) continue;
        body += key.toText() + "=" + vm::urlencode(value.toText()).value_or("");
    }
    return body;
}

WebRequests::Method methodOf(const vm::Value& type) {
    std::string t = type.toText();
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (t == "GET") return WebRequests::Method::Get;
    if (t == "POST") return WebRequests::Method::Post;
    throw vm::ScriptError("인터넷연결: 타입 is GET or POST");
}

void forget(LibraryState& state, vm::ThreadRef ref) {
    auto& waits = state.webWaits;
    auto it = std::find_if(waits.begin(), waits.end(), [&](const vm::ThreadRef& r) { return r.serial == ref.serial; });
    if (it != waits.end()) waits.erase(it);
}

void completed(CommandContext& ctx, vm::ThreadRef ref, const WebReply& reply) {
    vm::Machine& vm = ctx.vm;
    vm::Try(
        [&] {
            forget(ctx.state, ref);
            std::optional<vm::Value> result;
            if (reply.readyState == 4 && reply.status >= 200 && reply.status <= 206) {
                result = vm::Value(reply.text);
            } else {
                vm.print("xhr.readyState is:" + std::to_string(reply.readyState));
                vm.print("xhr.status is: " + std::to_string(reply.status));
                if (!reply.failure.empty()) vm.print("인터넷연결: " + reply.failure);
            }
            answerThread(vm, ref, result);
        },
        vm::Catch([&](const std::string& message) { vm.print("인터넷연결: " + message); }));
}

void request(CommandContext& ctx, vm::Machine& m) {
    Args a(m, kCommand);
    const std::string address = required(a, "주소").toText();
    const WebRequests::Method method = methodOf(required(a, "타입"));
    const vm::Value count = required(a, "인자수");
    const auto pairs = numberOf(count);
    if (!pairs || *pairs < 0 || *pairs > 10000) throw vm::ScriptError("인터넷연결: 인자수 '" + count.toText() + "' is not a count");
    const std::string body = formBody(a, static_cast<int>(*pairs));
    const vm::ThreadRef ref = m.currentRef();
    if (!ref.valid()) throw vm::ScriptError("인터넷연결 runs on no thread");
    if (!ctx.web) ctx.web = std::make_unique<WebRequests>(ctx.api.scheduler(), ctx.webLimits);
    if (auto refused = ctx.web->start(method, address, body, [&ctx, ref](const WebReply& r) { completed(ctx, ref, r); }))
        throw vm::ScriptError("인터넷연결: " + *refused);
    ctx.state.webWaits.push_back(ref);
    m.stop();
}

}  // namespace

void registerWebCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    handlers.set("HBX_HTTP_REQUEST", [&ctx](vm::Machine& m) { request(ctx, m); });
    // The threads waiting for a reply or for the device side, kept by save slots.
    ctx.waits.add(kOutsideWaits, outsideWaitHolder(ctx));
}

}  // namespace commands
