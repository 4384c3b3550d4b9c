#pragma once
// The Android side for tests: says it is Android, records every bridge call, answers each method
// with a reply set per method (none set: success without a value), and gives the two answers of
// the device side when the test says so, on the test's (main) thread, also from inside a call.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands/device/DeviceBridge.h"
#include "engine/platform/Browser.h"

namespace commandtest {

class FakeAndroid : public commands::DeviceBridge {
public:
    struct Call {
        std::string method;
        std::vector<vm::Value> args;
        std::optional<std::string> signature;
        bool operator==(const Call&) const = default;
    };

    bool isAndroid() const override { return true; }
    commands::BridgeReply call(const std::string& method, const std::vector<vm::Value>& args,
                               const std::optional<std::string>& signature) override {
        calls.push_back(Call{method, args, signature});
        if (duringCall) duringCall(method);
        auto it = replies.find(method);
        return it == replies.end() ? commands::BridgeReply{true, std::nullopt, 0} : it->second;
    }

    void downloadEnded(const vm::Value& result) const { answerDownload(result); }
    void adEnded(const vm::Value& length) const { answerAd(length); }

    std::vector<Call> calls;
    std::map<std::string, commands::BridgeReply> replies;
    std::function<void(const std::string& method)> duringCall;  // runs inside each call, before its reply
};

inline commands::BridgeReply answers(vm::Value v) { return commands::BridgeReply{true, std::move(v), 0}; }
inline commands::BridgeReply fails(int code) { return commands::BridgeReply{false, std::nullopt, code}; }

// Records the addresses it is asked to open.
class RecordingBrowser : public engine::Browser {
public:
    bool open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

}  // namespace commandtest
