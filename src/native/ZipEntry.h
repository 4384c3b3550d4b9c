#pragma once
// One entry of a zip archive, read with libzip and decrypted with the archive's password.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace native {

// Entries claiming more bytes than this are refused rather than read.
inline constexpr uint64_t kMaxZipEntryBytes = 256u << 20;

// Whether the archive opens, holds the entry and the password opens the entry; reads only headers.
// An empty password means an entry without encryption. On failure error says why (never the password).
bool zipEntryOpens(const std::string& archive, const std::string& entry, const std::string& password,
                   std::string& error);
// The entry's bytes, checked against their CRC; nothing on failure, with error set.
std::optional<std::vector<uint8_t>> readZipEntry(const std::string& archive, const std::string& entry,
                                                 const std::string& password, std::string& error);

}  // namespace native
