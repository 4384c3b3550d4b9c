/*
 * Writes small encrypted zip archives to disk so that tests can read them back through the code
 * under test. The AES path hands its entries to libzip, while the PKWARE path computes the CRC,
 * runs the key stream over header and data, and lays out the zip records by hand. Both return
 * false when the archive could not be written, so callers should assert on the result.
 */
#pragma once
// Password zip archives for the tests: AES-256 ones written with libzip, and traditional PKWARE ones
// (which this libzip reads but cannot write) written here.
#include <gtest/gtest.h>

#include <zip.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace nativetest {

inline bool writeZip(const std::string& path, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries,
                     const std::string& password) {
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) return false;
    for (const auto& [name, bytes] : entries) {
        // The last argument, 0, leaves the buffer with the caller. libzip reads it as late as
        // zip_close, so the entries must stay alive and unchanged until this function returns.
        zip_source_t* src = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        zip_int64_t index = src ? zip_file_add(zip, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // zip_file_add takes over the source only when it succeeds. It is freed here because
            // the add failed, and must not be freed in the encryption branch below, where the
            // archive already owns it.
            zip_source_free(src);
            zip_discard(zip);
            return false;
        }
        if (zip_file_set_encryption(zip, index, ZIP_EM_AES_256, password.c_str()) != 0) {
            ADD_FAILURE() << "libzip cannot encrypt: " << zip_strerror(zip);
            zip_discard(zip);
            return false;
        }
    }
    // Reading the buffers, encrypting and writing happen in this call, so errors such as an
    // unwritable path can first show up here.
    return zip_close(zip) == 0;
}

namespace detail {

// Built on first use and then shared by the CRC and by the key updates, which both need the same
// table.
inline const std::array<uint32_t, 256>& crcTable() {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// Starts from all ones and inverts at the end, so an empty input gives 0.
inline uint32_t crc32(const std::vector<uint8_t>& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : bytes) c = crcTable()[(c ^ b) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The running key state of one entry. It is seeded from the password and then changes with each
// plain byte, so one object must encrypt the header and the data in file order and cannot be
// reused for a second entry.
struct PkwareKeys {
    uint32_t k0 = 0x12345678, k1 = 0x23456789, k2 = 0x34567890;
    explicit PkwareKeys(const std::string& password) {
        for (char c : password) update(static_cast<uint8_t>(c));
    }
    // The order matters: k1 uses the new k0, and k2 uses the new k1.
    void update(uint8_t plain) {
        k0 = crcTable()[(k0 ^ plain) & 0xff] ^ (k0 >> 8);
        k1 = (k1 + (k0 & 0xff)) * 134775813u + 1;
        k2 = crcTable()[(k2 ^ (k1 >> 24)) & 0xff] ^ (k2 >> 8);
    }
    uint8_t encrypt(uint8_t plain) {
        uint32_t t = (k2 | 2) & 0xffff;
        uint8_t out = plain ^ static_cast<uint8_t>((t * (t ^ 1)) >> 8);
        // The state advances with the plain byte, after the mask was taken from the old state. A
        // reader recovers the plain byte first and then makes the same update.
        update(plain);
        return out;
    }
};

// Lowest byte first, as zip records require: put(out, 20, 2) appends 0x14 and 0x00.
inline void put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace detail

// One stored entry under traditional PKWARE encryption. The encryption header is fixed, so whether a
// wrong password passes libzip's one-byte check is the same on every run.
inline bool writePkwareZip(const std::string& path, const std::string& name, const std::vector<uint8_t>& bytes,
                           const std::string& password) {
    using detail::put;
    uint32_t crc = detail::crc32(bytes);
    std::vector<uint8_t> body;
    detail::PkwareKeys keys(password);
    // Eleven fixed bytes and the check byte below form the twelve-byte encryption header. They go
    // through the same key stream before any data.
    for (int i = 0; i < 11; ++i) body.push_back(keys.encrypt(static_cast<uint8_t>(0x5a + 7 * i)));
    // The check byte is the top byte of the plain data's CRC. A reader compares it after
    // decrypting the header, which is why a wrong password passes about once in 256 tries.
    body.push_back(keys.encrypt(static_cast<uint8_t>(crc >> 24)));
    for (uint8_t b : bytes) body.push_back(keys.encrypt(b));

    // The local and the central record share these fields in this order; the central one adds a
    // few. Writing both here keeps sizes and CRC identical in the two places.
    auto header = [&](std::vector<uint8_t>& out, bool central) {
        put(out, central ? 0x02014b50 : 0x04034b50, 4);
        if (central) put(out, 20, 2);  // made by
        put(out, 20, 2);               // needed to extract
        put(out, 1, 2);                // encrypted
        put(out, 0, 2);                // stored
        put(out, 0, 4);                // time and date
        put(out, crc, 4);
        // The stored size includes the encryption header and the plain size does not: 100 bytes of
        // content give 112 and 100.
        put(out, static_cast<uint32_t>(body.size()), 4);
        put(out, static_cast<uint32_t>(bytes.size()), 4);
        put(out, static_cast<uint32_t>(name.size()), 2);
        put(out, 0, 2);  // extra field
        if (central) {
            put(out, 0, 2);  // comment
            put(out, 0, 2);  // disk
            put(out, 0, 2);  // internal attributes
            put(out, 0, 4);  // external attributes
            // Zero, because the single entry's local header begins the file.
            put(out, 0, 4);  // the local header's offset
        }
        out.insert(out.end(), name.begin(), name.end());
    };
    std::vector<uint8_t> file;
    header(file, false);
    file.insert(file.end(), body.begin(), body.end());
    // Taken before the central record is appended, since the end record needs both where the
    // directory starts and how long it is.
    uint32_t directoryAt = static_cast<uint32_t>(file.size());
    header(file, true);
    uint32_t directorySize = static_cast<uint32_t>(file.size()) - directoryAt;
    put(file, 0x06054b50, 4);
    put(file, 0, 4);  // disk numbers
    // The entry count on this disk, then the count in the whole archive.
    put(file, 1, 2);
    put(file, 1, 2);
    put(file, directorySize, 4);
    put(file, directoryAt, 4);
    put(file, 0, 2);  // comment
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

}  // namespace nativetest
