// kova-placeholders: makes every file of a media list (docs/packaging.md).
#include <cstdio>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "native/StringFile.h"
#include "placeholders/MediaList.h"
#include "placeholders/NameWriter.h"
#include "placeholders/Placeholder.h"

namespace {

// Returns 2 for a bad command line, while fail returns 1, so a calling script can tell the two
// apart.
int usage() {
    std::fprintf(stderr,
                 "usage: kova-placeholders [--font FILE] LIST OUT\n"
                 "  LIST  the media list (game/media.list)\n"
                 "  OUT   the folder the files are written into, by the list's paths\n");
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "kova-placeholders: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string font = placeholders::defaultNameFont(), list, out;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A --font without a value does not match here, and its leading dash keeps it from being
        // taken as a path, so it ends in the usage. The first plain argument is the list, the
        // second the output folder, and a third is refused.
        if (a == "--font" && i + 1 < argc) font = argv[++i];
        else if (!a.empty() && a[0] != '-' && list.empty()) list = a;
        else if (!a.empty() && a[0] != '-' && out.empty()) out = a;
        else return usage();
    }
    if (list.empty() || out.empty()) return usage();
    av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are no news

    auto text = native::FILE_LoadString(list);
    if (!text) return fail(list + ": cannot be read");
    auto parsed = placeholders::parseMediaList(*text, list);
    // The whole list is parsed before any file is written, so an error in a late line leaves the
    // output folder untouched.
    if (auto* error = std::get_if<std::string>(&parsed)) return fail(*error);
    std::string error;
    auto names = placeholders::NameWriter::open(font, error);
    if (!names) return fail(error);

    const auto& entries = std::get<std::vector<placeholders::MediaEntry>>(parsed);
    // The first failure stops the run. Files written before it stay in place.
    for (const auto& entry : entries)
        if (auto failed = placeholders::writePlaceholder(entry, out, names.get())) return fail(*failed);
    std::printf("kova-placeholders: %zu files written into %s\n", entries.size(), out.c_str());
    return 0;
}
