/*
 * Builds the encrypted zip in one pass: each entry is queued with its source file and encryption,
 * and zip_close does the actual writing.
 */
#include "pack/ResourceArchive.h"

#include <zip.h>

namespace pack {

std::optional<std::string> writeResourceArchive(const std::filesystem::path& archive,
                                                const std::vector<ArchiveEntry>& entries, const std::string& password) {
    int code = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string message = archive.string() + ": " + zip_error_strerror(&error);
        zip_error_fini(&error);
        return message;
    }
    for (const ArchiveEntry& e : entries) {
        // libzip reads the source only in zip_close, so the file has to stay in place until then.
        zip_source_t* src = zip_source_file(zip, e.source.c_str(), 0, -1);
        zip_int64_t index = src ? zip_file_add(zip, e.name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        // A successful zip_file_add takes over the source; after a failed one it still belongs to
        // this function.
        if (index < 0) zip_source_free(src);
        if (index < 0 || zip_file_set_encryption(zip, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, password.c_str()) != 0) {
            std::string message = archive.string() + ": entry " + e.name + ": " + zip_strerror(zip);
            zip_discard(zip);
            return message;
        }
    }
    if (zip_close(zip) != 0) {
        // A failed zip_close leaves the handle open, and its error text must be copied before
        // zip_discard frees it.
        std::string message = archive.string() + ": " + zip_strerror(zip);
        zip_discard(zip);
        return message;
    }
    return std::nullopt;
}

}  // namespace pack
