/*
 * Opens one entry of a zip archive and, on request, reads it whole into memory. Both public
 * functions go through openEntry, which checks the archive, the entry, its size and the password
 * in that order and stops at the first failure with a message. Handles are owned by unique_ptr,
 * and every call opens the archive anew, so no state is shared between calls.
 */
#include "native/ZipEntry.h"

#include <zip.h>

#include <memory>

namespace native {
namespace {

struct ArchiveCloser {
    // The archive is only read, so it is closed without writing anything back.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

std::string describe(int code) {
    // A failed zip_open leaves no archive to ask for a message, only a code; the text is copied
    // before zip_error_fini releases the error.
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

// The opened archive and entry, or null ones with error set. The entry's size goes to size.
std::pair<Archive, Entry> openEntry(const std::string& archive, const std::string& entry,
                                    const std::string& password, uint64_t& size, std::string& error) {
    int code = 0;
    Archive zip(zip_open(archive.c_str(), ZIP_RDONLY, &code));
    if (!zip) {
        error = "cannot open the archive: " + describe(code);
        return {};
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip.get(), entry.c_str(), 0, &st) != 0) {
        error = "the archive has no such entry";
        return {};
    }
    // The size field means something only when its valid bit is set. The check comes before
    // readZipEntry allocates that many bytes.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxZipEntryBytes) {
        error = "the entry is too large";
        return {};
    }
    size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    // Opens by the index that zip_stat found, so the entry opened is the one measured. Null stands
    // for no password.
    Entry file(zip_fopen_index_encrypted(zip.get(), st.index, 0, password.empty() ? nullptr : password.c_str()));
    if (!file) {
        error = zip_strerror(zip.get());
        return {};
    }
    // The pair destroys its second member first, so the entry is closed before its archive.
    return {std::move(zip), std::move(file)};
}

}  // namespace

bool zipEntryOpens(const std::string& archive, const std::string& entry, const std::string& password,
                   std::string& error) {
    uint64_t size = 0;
    // The temporary pair closes both handles at the end of this statement.
    return openEntry(archive, entry, password, size, error).second != nullptr;
}

std::optional<std::vector<uint8_t>> readZipEntry(const std::string& archive, const std::string& entry,
                                                 const std::string& password, std::string& error) {
    uint64_t size = 0;
    auto [zip, file] = openEntry(archive, entry, password, size, error);
    if (!file) return std::nullopt;
    std::vector<uint8_t> bytes(size);
    zip_int64_t n = size ? zip_fread(file.get(), bytes.data(), size) : 0;
    // Reading past the end makes libzip compare the CRC, which catches a password that only seemed right.
    uint8_t extra = 0;
    zip_int64_t more = n >= 0 ? zip_fread(file.get(), &extra, 1) : -1;
    // For a stated size of 10, only n = 10 with more = 0 passes. A shorter read, or more = 1 for a
    // byte beyond the stated size, is damage; a negative value is libzip's own error.
    if (n < 0 || more != 0 || static_cast<uint64_t>(n) != size) {
        error = n < 0 || more < 0 ? zip_file_strerror(file.get()) : "the entry is damaged";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace native
