// Reads arbitrary bytes as the records of a save slot: the first byte picks the record, the rest is
// its file. Each goes through the slot's JSON reader (depth limit) and the record's own checks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "api/Backlog.h"
#include "api/Dialog.h"
#include "api/DialogConfig.h"
#include "api/HandlerKinds.h"
#include "api/SoundRegistry.h"
#include "commands/SlotFolder.h"
#include "commands/SlotRecords.h"
#include "vm/VmState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 8 == 7) {
        commands::slotName(vm::Value(text));
        return 0;
    }
    auto parsed = commands::parseSlotJson(text);
    auto* j = std::get_if<nlohmann::json>(&parsed);
    if (!j) return 0;
    switch (data[0] % 8) {
    case 0: kova::showingFromJson(*j); break;
    case 1: kova::DialogConfig::fromJson(*j); break;
    case 2: kova::SoundRecord::fromJson(*j); break;
    case 3: kova::BgmRecord::fromJson(*j); break;
    case 4: kova::BacklogConfig::fromJson(*j); break;
    case 5: kova::HandlerDescriptor::fromJson(*j); break;
    default: vm::stateFromJson(*j); break;
    }
    return 0;
}
