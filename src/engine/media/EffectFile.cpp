/*
 * Reads an effect file into memory and cuts an Ogg file after its last intact page. readEffectFile
 * checks existence, type and size before it allocates anything, then passes the bytes to
 * oggWholePagesLength. That function walks the data page by page, with pageAt accepting a page
 * only if its header, length and checksum all hold.
 */
#include "engine/media/EffectFile.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace engine {
namespace {

constexpr std::size_t kPageHeader = 27;  // up to the segment count

// Ogg's CRC-32: polynomial 0x04c11db7, not reflected, no final inversion.
const std::array<std::uint32_t, 256>& crcTable() {
    // Built once, at the first checksum; entry i is the remainder of byte i placed in the top
    // eight bits.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = r & 0x80000000u ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    return table;
}

// The length of the whole page at the start of bytes with a checksum that holds, or 0.
std::size_t pageAt(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kPageHeader || std::memcmp(bytes.data(), "OggS", 4) != 0 || bytes[4] != 0) return 0;
    const std::size_t segments = bytes[26];
    if (bytes.size() < kPageHeader + segments) return 0;
    std::size_t length = kPageHeader + segments;
    // The segment table holds one length byte per segment, and their sum is the body size. Two
    // segments of 255 and 10 give 27 + 2 + 265 = 294 bytes.
    for (std::size_t i = 0; i < segments; ++i) length += bytes[kPageHeader + i];
    // A page cut off by the end of the data counts as no page; this also keeps the checksum loop
    // within bounds.
    if (bytes.size() < length) return 0;
    const auto& table = crcTable();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = i >= 22 && i < 26 ? 0 : bytes[i];  // the checksum field counts as zeros
        crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xff];
    }
    // The stored checksum is little-endian, so it is assembled byte by byte whatever the host's
    // order.
    const std::uint32_t stored = std::uint32_t{bytes[22]} | std::uint32_t{bytes[23]} << 8 |
                                 std::uint32_t{bytes[24]} << 16 | std::uint32_t{bytes[25]} << 24;
    return crc == stored ? length : 0;
}

}  // namespace

std::size_t oggWholePagesLength(std::span<const std::uint8_t> bytes) {
    // A damaged first page also counts as not beginning with a page, so such data keeps its full
    // length.
    if (pageAt(bytes) == 0) return bytes.size();
    // at is the scan position, end the close of the last good page. With a 100-byte page, 30
    // damaged bytes, a 50-byte page and 20 stray bytes, end goes to 100, the search resumes at
    // 130, end becomes 180, and the stray bytes are left out.
    std::size_t at = 0, end = 0;
    while (at < bytes.size()) {
        if (std::size_t length = pageAt(bytes.subspan(at))) {
            at += length;
            end = at;
            continue;
        }
        // Past a damaged spot to the next capture pattern.
        const void* next = ::memmem(bytes.data() + at + 1, bytes.size() - at - 1, "OggS", 4);
        if (!next) break;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - bytes.data());
    }
    return end;
}

std::optional<std::vector<std::uint8_t>> readEffectFile(const std::string& path, std::string& error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = "no such file";
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = "not a regular file";
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    if (size > kMaxEffectFileBytes) {
        error = "the file is larger than " + std::to_string(kMaxEffectFileBytes >> 20) + " MiB (" +
                std::to_string(size) + " bytes), so it is not decoded";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that became shorter since its size was taken fails here, because read() must deliver
    // all the bytes. An empty file passes and gives an empty vector.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        error = "cannot read the file";
        return std::nullopt;
    }
    bytes.resize(oggWholePagesLength(bytes));
    return bytes;
}

}  // namespace engine
