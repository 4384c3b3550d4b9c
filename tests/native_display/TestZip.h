#pragma once
// Zip archives written with libzip for the tests, each entry encrypted with AES-256 under a password.
#include <gtest/gtest.h>

#include <zip.h>

#include <cstdint>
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
        zip_source_t* src = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        zip_int64_t index = src ? zip_file_add(zip, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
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
    return zip_close(zip) == 0;
}

}  // namespace nativetest
