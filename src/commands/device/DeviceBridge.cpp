/*
 * Supplies the desktop bridge and the helpers that call a bridge by method name. Calls pass
 * through DeviceNativeCallReply, which prints the outcome; DeviceNativeCall then reduces the reply
 * to an optional value, and the two path and package helpers build on that.
 */
#include "commands/device/DeviceBridge.h"

#include "vm/Machine.h"

namespace commands {
namespace {

class DesktopDeviceBridge final : public DeviceBridge {
public:
    bool isAndroid() const override { return false; }
    BridgeReply call(const std::string&, const std::vector<vm::Value>&, const std::optional<std::string>&) override {
        // On desktop every helper below therefore prints a failure with code -1 and yields no
        // value.
        return BridgeReply{false, std::nullopt, kNotAndroid};
    }
};

}  // namespace

std::shared_ptr<DeviceBridge> makeDesktopDeviceBridge() { return std::make_shared<DesktopDeviceBridge>(); }

BridgeReply DeviceNativeCallReply(vm::Machine& vm, DeviceBridge& bridge, const std::string& method,
                                  const std::vector<vm::Value>& args, const std::optional<std::string>& signature) {
    BridgeReply reply = bridge.call(method, args, signature);
    // A success without a value prints "nil", while a failure prints its code.
    if (!reply.ok) vm.print("DeviceNativeCall " + method + " failed with the error code " + std::to_string(reply.errorCode));
    else vm.print("The ret is:" + (reply.value ? reply.value->toText() : std::string("nil")));
    return reply;
}

std::optional<vm::Value> DeviceNativeCall(vm::Machine& vm, DeviceBridge& bridge, const std::string& method,
                                          const std::vector<vm::Value>& args,
                                          const std::optional<std::string>& signature) {
    BridgeReply reply = DeviceNativeCallReply(vm, bridge, method, args, signature);
    // Failure and a method without a value both come back empty here; callers that must tell them
    // apart use DeviceNativeCallReply.
    if (!reply.ok) return std::nullopt;
    return reply.value;
}

std::optional<vm::Value> AppPackageName(vm::Machine& vm, DeviceBridge& bridge) {
    return DeviceNativeCall(vm, bridge, "AppPackageName", {}, "()Ljava/lang/String;");
}

std::optional<vm::Value> OBBDirPath(vm::Machine& vm, DeviceBridge& bridge) {
    return DeviceNativeCall(vm, bridge, "OBBDirPath", {}, "()Ljava/lang/String;");
}

}  // namespace commands
