// The drawer menu of the packed game in the real player, headless in fixed steps: the CPU a frame
// costs while the drawer is open on the title with its three timers running (against the title
// alone), whether the slider poll writes the persistent store when no slider moves, and the
// longest frame of the opening, which preloads 43 pictures. Each run is a fresh process of `kova`
// on a package made by kova-placeholders and kova-pack; figures are medians over the runs.
//   bench_game_drawer [runs] [--draw]
//
// The opening's longest frame, three runs: 36.1 ms wall, 34.5 ms CPU while "이미지로딩" decoded
// on the main thread; 4.9 ms wall, 4.8 ms CPU (--draw: 10.1 ms wall, 5.1 ms CPU) with the decode
// on the loader's worker, whose pictures were black in the frame that showed them (a fixed step
// awaits the worker between frames, so the decode was not counted); decoded in the call again, so
// that they are drawn at once: 69.5 ms wall, 53.2 ms CPU (--draw: 75.3 ms wall, 52.3 ms CPU), on a
// machine under load (the worker's figures on it: 4.9 ms wall, 4.9 ms CPU; --draw 23.0 ms, 4.8 ms).
// Decoded by the texture cache's pool, side by side, each show waiting for its own decode (main-thread
// CPU; the wall time holds the wait for the 1280 x 720 panel's decode): 35.1 ms wall, 9.0 ms CPU
// (--draw: 35.0 and 52.4 ms wall, 10.6 and 9.5 ms CPU), against 59.6 ms wall, 48.7 ms CPU (--draw:
// 68.6 ms wall, 41.5 ms CPU) for the decode in the call on the same loaded machine.
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "player_process.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using playerbench::readJson;

bool run(std::vector<std::string> all) { return playerbench::spawnQuiet(std::move(all)) == 0; }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
    double drawerFrameCpu = 0, titleFrameCpu = 0, openingWorstWall = 0, openingWorstCpu = 0;
    bool storeUntouched = false;
};

// One play: the title at rest, the drawer opened by its handle and left open. The dumps around each
// stretch give its CPU per frame; the one after the opening its longest frame.
bool play(const fs::path& work, const fs::path& package, const fs::path& writable, bool draw, Figures& f) {
    const double handleAt = 16.2;
    std::vector<json> script = {
        {{"t", 14.0}, {"dump", (work / "rest0.json").string()}},
        {{"t", 16.0}, {"dump", (work / "rest1.json").string()}},
        {{"t", 16.1}, {"dump", (work / "before.json").string()}},
        {{"t", handleAt}, {"tap", {1237, 611}}},
        {{"t", 17.0}, {"dump", (work / "opened.json").string()}},
        {{"t", 19.0}, {"dump", (work / "open0.json").string()}},
        {{"t", 29.0}, {"dump", (work / "open1.json").string()}},
    };
    {
        std::ofstream in(work / "input.jsonl");
        for (const auto& l : script) in << l.dump() << "\n";
    }
    std::vector<std::string> args{KOVA_PLAYER, "--game",       package.string(),   "--writable", writable.string(),
                                  "--headless", "--fixed-step", "--time",           "29.5",       "--input",
                                  (work / "input.jsonl").string()};
    if (!draw) args.push_back("--no-draw");
    if (!run(args)) return false;
    auto perFrame = [&](const char* a, const char* b) {
        json x = readJson(work / a), y = readJson(work / b);
        double frames = y["frames"].get<double>() - x["frames"].get<double>();
        return (y["process"]["cpu"].get<double>() - x["process"]["cpu"].get<double>()) / frames;
    };
    f.titleFrameCpu = perFrame("rest0.json", "rest1.json");
    f.drawerFrameCpu = perFrame("open0.json", "open1.json");
    json opened = readJson(work / "opened.json");
    f.openingWorstWall = opened["process"]["slowestFrame"]["wall"];
    f.openingWorstCpu = opened["process"]["slowestFrame"]["cpu"];
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    bool draw = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--draw") draw = true;
        else runs = std::max(1, std::atoi(argv[i]));
    }
    fs::path work = fs::temp_directory_path() / ("kova-bench-drawer-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const fs::path media = work / "media", package = work / "package";
    if (!run({KOVA_PLACEHOLDERS, std::string(KOVA_SOURCE_DIR) + "/game/media.list", media.string()}) ||
        !run({KOVA_PACK, "--libdef", KOVA_LIBDEF_MODULE, "--media", media.string(), std::string(KOVA_SOURCE_DIR) + "/game",
              package.string()})) {
        std::fprintf(stderr, "the game could not be packed\n");
        fs::remove_all(work);
        return 1;
    }

    std::vector<double> drawer, title, worstWall, worstCpu;
    int untouched = 0;
    const fs::path writable = work / "writable";
    for (int i = 0; i <= runs; ++i) {
        // The first play stores the first-run settings and the drawer's periods; every later one
        // finds them equal, so a write of the store can only come from a poll that should not write.
        const fs::path store = writable / "UserDefault.data";
        if (i > 0) {
            utimbuf old{1000, 1000};
            ::utime(store.c_str(), &old);
        }
        Figures f;
        if (!play(work, package, writable, draw, f)) {
            std::fprintf(stderr, "the player failed\n");
            fs::remove_all(work);
            return 1;
        }
        if (i == 0) continue;
        struct stat st{};
        if (::stat(store.c_str(), &st) == 0 && st.st_mtime == 1000) ++untouched;
        drawer.push_back(f.drawerFrameCpu);
        title.push_back(f.titleFrameCpu);
        worstWall.push_back(f.openingWorstWall);
        worstCpu.push_back(f.openingWorstCpu);
    }
    std::printf("drawer open, three timers running: %.3f ms CPU a frame (title alone %.3f ms; target < 1 ms)%s\n",
                median(drawer) * 1e3, median(title) * 1e3, draw ? ", drawn" : ", --no-draw");
    std::printf("slider poll with no slider moved: UserDefault.data untouched in %d of %d plays (target: all)\n",
                untouched, runs);
    std::printf("opening, longest frame: %.2f ms wall, %.2f ms CPU (target < 16 ms)\n", median(worstWall) * 1e3,
                median(worstCpu) * 1e3);
    fs::remove_all(work);
    return 0;
}
