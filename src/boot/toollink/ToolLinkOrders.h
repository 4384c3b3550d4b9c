#pragma once
// What the four orders do, against the host. The counts of files requested (by the last "flst") and
// files stored belong to the link, not to one connection.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "boot/toollink/ToolLinkConfig.h"
#include "boot/toollink/ToolLinkDigestList.h"
#include "boot/toollink/ToolLinkHost.h"
#include "boot/toollink/ToolLinkLog.h"
#include "boot/toollink/ToolLinkRetiredFiles.h"
#include "boot/toollink/ToolLinkTransfer.h"

namespace boot {

struct Reply {
    std::string order;
    std::string payload;
};

// An order's result: a reply, nothing, or a refusal (its log line; the connection is closed).
struct OrderOutcome {
    std::optional<Reply> reply;
    std::string refusal;
};

class Orders {
public:
    Orders(const ToolLinkHost& host, const LinkLog& log, const ToolLinkLimits& limits)
        : host_(host), log_(log), limits_(limits) {}

    // The largest payload an order may carry.
    uint64_t payloadLimit(std::string_view order) const;

    // "tran" once folder and name are in: logs the path and opens its folder, making what is missing.
    // A target that cannot be written is no refusal: the content is taken and dropped, and the
    // failure logged at the end.
    OrderOutcome beginTransfer(TransferReceiver& transfer);
    // "tran" once the content is in: drops the module, puts the file in place, counts it.
    void finishTransfer(TransferReceiver& transfer);

    // "flst": the remote screen back if forgotten, and the check of the list, to be stepped.
    std::unique_ptr<DigestListCheck> beginDigestList(std::string_view payload);
    // "ulst" once the check is done; the paths left out for leaving the writable folder are logged.
    OrderOutcome finishDigestList(const DigestListCheck& check);

    // A start line that is empty or negative starts at 1.
    OrderOutcome ufin(std::string_view payload);
    Reply path() const { return {"PATH", host_.writableFolder}; }

    // Frees a slice of the files that pushes have replaced; every pass.
    void freeReplaced() { retired_.step(kFreedBytesPerPass); }

    int filesRequested() const { return requested_; }
    int filesStored() const { return stored_; }

private:
    const ToolLinkHost& host_;
    const LinkLog& log_;
    const ToolLinkLimits& limits_;
    static constexpr size_t kFreedBytesPerPass = size_t{32} << 20;

    RetiredFiles retired_;
    int requested_ = 0;
    int stored_ = 0;
};

}  // namespace boot
