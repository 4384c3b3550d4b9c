#pragma once
// The seam to the device side of the app: whether it runs on Android, and calls of the static
// methods of its Android activity by name, with arguments and a type signature. The device side
// answers later through exactly two callbacks, on the main thread; it can reach nothing else of the
// script side (no global is called by name).
//
// Desktop builds use makeDesktopDeviceBridge(): not Android, every call refused.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vm/values/Value.h"

namespace vm {
class Machine;
}

namespace commands {

// What a call gives: on success the method's value (none for a method without a result), else
// the bridge's error code.
struct BridgeReply {
    bool ok = false;
    std::optional<vm::Value> value;
    int errorCode = 0;
};

// The two answers of the device side; a library sets them when it registers its device commands,
// so the library registered last answers.
struct DeviceAnswers {
    std::function<void(const vm::Value& result)> KOVA_OBB_DOWNLOAD_RESULT;  // the expansion download ended
    std::function<void(const vm::Value& length)> HBX_VUNGLE_CALLBACK;       // a Vungle ad ended
};

class DeviceBridge {
public:
    virtual ~DeviceBridge() = default;
    virtual bool isAndroid() const = 0;
    // A static method of the activity class; `signature` as the Android runtime writes it
    // ("()Ljava/lang/String;"), none for a method called without one.
    virtual BridgeReply call(const std::string& method, const std::vector<vm::Value>& args,
                             const std::optional<std::string>& signature) = 0;

    void setAnswers(DeviceAnswers answers) { answers_ = std::move(answers); }

protected:
    // For the device side, on the main thread.
    void answerDownload(const vm::Value& result) const {
        if (answers_.KOVA_OBB_DOWNLOAD_RESULT) answers_.KOVA_OBB_DOWNLOAD_RESULT(result);
    }
    void answerAd(const vm::Value& length) const {
        if (answers_.HBX_VUNGLE_CALLBACK) answers_.HBX_VUNGLE_CALLBACK(length);
    }

private:
    DeviceAnswers answers_;
};

// Not Android; every call is refused with the error code kNotAndroid.
std::shared_ptr<DeviceBridge> makeDesktopDeviceBridge();
inline constexpr int kNotAndroid = -1;

// A bridge call with its outcome printed on the machine's console ("The ret is: " and the value, or
// the error line with the code). The value; none for a failed call or a method without one, so an
// error code is never taken for a result.
std::optional<vm::Value> DeviceNativeCall(vm::Machine& vm, DeviceBridge& bridge, const std::string& method,
                                          const std::vector<vm::Value>& args,
                                          const std::optional<std::string>& signature = std::nullopt);
// DeviceNativeCall with the whole reply, for callers that must tell a failure from a method without a value.
BridgeReply DeviceNativeCallReply(vm::Machine& vm, DeviceBridge& bridge, const std::string& method,
                                  const std::vector<vm::Value>& args, const std::optional<std::string>& signature);
// The app's package name, and the folder of its expansion files without a trailing "/".
std::optional<vm::Value> AppPackageName(vm::Machine& vm, DeviceBridge& bridge);
std::optional<vm::Value> OBBDirPath(vm::Machine& vm, DeviceBridge& bridge);

}  // namespace commands
