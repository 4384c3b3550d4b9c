// kova-pack: the game folder to the packaged tree the player reads (docs/packaging.md).
#include <cstdio>
#include <string>

#include "pack/Packer.h"

namespace {

// Turns the command line into a PackRequest, hands it to packGame and reports the outcome. main
// fills the request option by option and calls usage for arguments it cannot place. The exit code
// is 2 for a wrong command line, 1 for a failed pack and 0 on success.
int usage() {
    std::fprintf(stderr,
                 "usage: kova-pack [--media DIR]... [--libdef FILE] [--archive | --loose] [--development] GAME OUT\n"
                 "  GAME           the game folder (game/)\n"
                 "  OUT            the package folder, made or replaced\n"
                 "  --media DIR    a folder laid out as GAME with more media (the placeholders)\n"
                 "  --libdef FILE  the standard macro module, packed as the module libdef.hbx\n"
                 "  --archive      pictures and sounds into res/res.vbk; --loose: as files\n"
                 "  --development  no export marker: the player serves the authoring tool\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    pack::PackRequest request;
    std::string game, out;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that lacks its value fails this test, matches nothing below because of its
        // leading '-', and ends in usage. When --archive and --loose are both given, the later one
        // wins. A third plain argument is refused too.
        if (a == "--media" && i + 1 < argc) request.media.emplace_back(argv[++i]);
        else if (a == "--libdef" && i + 1 < argc) request.libdef = argv[++i];
        else if (a == "--archive") request.archive = true;
        else if (a == "--loose") request.archive = false;
        else if (a == "--development") request.exported = false;
        else if (!a.empty() && a[0] != '-' && game.empty()) game = a;
        else if (!a.empty() && a[0] != '-' && out.empty()) out = a;
        else return usage();
    }
    if (game.empty() || out.empty()) return usage();
    request.game = game;
    request.out = out;
    auto result = pack::packGame(request);
    if (auto* error = std::get_if<std::string>(&result)) {
        std::fprintf(stderr, "kova-pack: %s\n", error->c_str());
        return 1;
    }
    const auto& report = std::get<pack::PackReport>(result);
    std::printf("kova-pack: %zu files into %s", report.files, out.c_str());
    // The archived entries are not among the files counted before; there the archive is one file.
    if (report.archived) std::printf(" (%zu in res.vbk)", report.archived);
    std::printf("\n");
    return 0;
}
