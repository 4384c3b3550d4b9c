/*
 * Spreads the freeing of replaced files over many calls, shortening the last one added from its
 * end until nothing is left and it can be closed.
 */
#include "boot/toollink/ToolLinkRetiredFiles.h"

#include <sys/stat.h>
#include <unistd.h>

namespace boot {

void RetiredFiles::add(UniqueFd file) {
    if (file) files_.push_back(std::move(file));
}

void RetiredFiles::step(size_t bytes) {
    while (!files_.empty() && bytes > 0) {
        UniqueFd& f = files_.back();
        struct stat st {};
        off_t size = ::fstat(f.get(), &st) == 0 ? st.st_size : 0;
        // With 32 MiB per call, an 80 MiB file goes to 48, then 16, and is closed in the third
        // call, which has 16 MiB left for the next file.
        off_t cut = std::min<off_t>(size, static_cast<off_t>(bytes));
        // A file that cannot be shortened is freed whole when closed.
        if (size == 0 || ::ftruncate(f.get(), size - cut) != 0 || size - cut == 0) {
            files_.pop_back();
            bytes -= std::min<size_t>(bytes, static_cast<size_t>(cut));
            continue;
        }
        return;
    }
}

}  // namespace boot
