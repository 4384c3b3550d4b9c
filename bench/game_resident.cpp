// Where the player's resident memory goes in the packed game: the title once its fade-ins are done,
// and the story's first talk line with its background, text box and drawer handle. The player runs
// headless in fixed steps; when it writes the dump the script asks for, this program reads the
// process's /proc/PID/smaps and sums Rss and Pss by kind of mapping.
//   bench_game_resident [runs]
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "player_process.h"
#include "resident_memory.h"

namespace fs = std::filesystem;

namespace {

// Rss counts a shared page in full, Pss divides it among the processes that map it: 6 MiB shared
// by three processes adds 6 to rss and 2 to pss.
struct Share {
    double rss = 0, pss = 0;  // MiB
};
using Table = std::map<std::string, Share>;

// The first match wins, so the order matters: the named libraries must be tested before the
// general ".so" case, or libLLVM would land in "other libraries".
std::string kindOf(const std::string& path, bool anonymous, double sizeMiB) {
    auto has = [&](const char* s) { return path.find(s) != std::string::npos; };
    if (has("libLLVM")) return "GL driver: libLLVM";
    if (has("/dri/") || has("libgallium") || has("libGL") || has("libEGL") || has("libglapi") || has("libgbm") ||
        has("libdrm") || has("libvulkan") || has("libelf") || has("libsensors"))
        return "GL driver: Mesa and its helpers";
    if (path == KOVA_PLAYER || has("/kova")) return "the player's executable";
    if (has(".ttf") || has(".otf") || has(".ttc")) return "fonts";
    if (has("libav") || has("libsw") || has("libSDL2_mixer") || has("libogg") || has("libvorbis") ||
        has("libopus") || has("libmpg") || has("libFLAC") || has("libmodplug") || has("libxmp"))
        return "media libraries";
    if (path == "[heap]") return "heap (brk)";
    if (path == "[stack]") return "main stack";
    // The size is that of one mapping, not of the kind's sum; exactly 1 MiB counts as large.
    if (anonymous) return sizeMiB >= 1 ? "anonymous mappings of 1 MiB or more" : "anonymous mappings under 1 MiB";
    if (has(".so")) return "other libraries";
    // Only a path that starts with a bracket matches. The heap and the stack, which do too, were
    // taken above.
    if (path.rfind("[", 0) == 0) return "kernel mappings (vdso, vvar)";
    return "other files";
}

// The map makes a zeroed Share when a kind first turns up, so a kind the process does not map has
// no entry at all.
Table smaps(pid_t pid) {
    Table t;
    for (const auto& m : benchmemory::mappings(pid)) {
        Share& s = t[kindOf(m.path, m.anonymous, static_cast<double>(m.bytes) / 1048576.0)];
        s.rss += benchmemory::mib(m.rss);
        s.pss += benchmemory::mib(m.pss);
    }
    return t;
}

// A file that exists may still be half written, so it counts only once it reads as a JSON object.
bool dumped(const fs::path& p) {
    std::error_code ec;
    if (!fs::exists(p, ec)) return false;
    return playerbench::readJson(p).is_object();
}

}  // namespace

int main(int argc, char** argv) {
    // An argument that is not a number reads as 0 and is raised to one run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path dir = playerbench::scratchFolder("resident");
    if (dir.empty()) return 1;
    const std::vector<std::string> steps{"title", "story line"};
    std::map<std::string, std::vector<Table>> seen;
    for (int run = 0; run < runs; ++run) {
        const fs::path title = dir / "title.json", line = dir / "line.json", input = dir / "input.jsonl";
        // A dump left by the previous run would satisfy the wait at once, and the memory would be
        // read too early. The writable folder goes too, so no run starts from another's saved
        // state.
        fs::remove(title), fs::remove(line);
        fs::remove_all(dir / "w");
        // The title's fade-ins end by 17 s; the start button; the first talk line typed out.
        std::ofstream(input) << nlohmann::json{{"t", 20}, {"dump", title.string()}}.dump() << "\n"
                             << nlohmann::json{{"t", 21}, {"tap", {270, 617}}}.dump() << "\n"
                             << nlohmann::json{{"reach", {"시나리오.hbx", 10}}, {"dump", (dir / "reached.json").string()}}.dump() << "\n"
                             << nlohmann::json{{"after", 4}, {"dump", line.string()}}.dump() << "\n";
        std::vector<std::string> args{KOVA_PLAYER, "--game", KOVA_BUILD_PACKAGE, "--writable", (dir / "w").string(),
                                      "--headless", "--fixed-step", "--seed", "7", "--time", "90", "--input",
                                      input.string()};
        // The player is started without waiting for its end, because its mappings can be read only
        // while it lives.
        const pid_t pid = playerbench::startQuiet(std::move(args));
        if (pid < 0) return std::fprintf(stderr, "%s cannot be started\n", KOVA_PLAYER), 1;
        for (const auto& [step, file] : {std::pair{steps[0], title}, std::pair{steps[1], line}}) {
            const auto start = std::chrono::steady_clock::now();
            while (!dumped(file) && std::chrono::steady_clock::now() - start < std::chrono::seconds(120))
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // The wait ends on a dump or after 120 s; asking again tells the two apart.
            if (!dumped(file)) {
                std::fprintf(stderr, "no dump at the %s\n", step.c_str());
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
                return 1;
            }
            seen[step].push_back(smaps(pid));
        }
        // The player is reaped before the next run starts. One still alive would share its pages
        // with the next and lower that one's Pss.
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    // Medians over the runs, per kind.
    std::printf("| mapping | title Rss | title Pss | story line Rss | story line Pss |\n|---|---|---|---|---|\n");
    std::map<std::string, std::vector<double>> cells;
    // Kinds are gathered over both steps and all runs, so one seen in a single snapshot still gets
    // a row.
    std::vector<std::string> kinds;
    for (const auto& step : steps)
        for (const auto& t : seen[step])
            for (const auto& [k, s] : t)
                if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(k);
    std::sort(kinds.begin(), kinds.end());
    // With an even count this takes the upper of the two middle values: 1, 2, 3, 4 gives 3.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    // Two columns per step, in the order of steps: title Rss and Pss, then story line Rss and Pss.
    double total[4] = {0, 0, 0, 0};
    for (const auto& k : kinds) {
        std::printf("| %s |", k.c_str());
        int c = 0;
        for (const auto& step : steps) {
            std::vector<double> rss, pss;
            for (const auto& t : seen[step]) {
                // A run without this kind counts as 0 rather than being left out: 0, 0 and 5 MiB
                // give a median of 0, not 5.
                auto it = t.find(k);
                rss.push_back(it == t.end() ? 0 : it->second.rss);
                pss.push_back(it == t.end() ? 0 : it->second.pss);
            }
            total[c++] += median(rss);
            total[c++] += median(pss);
            std::printf(" %.1f | %.1f |", median(rss), median(pss));
        }
        std::printf("\n");
    }
    // These are sums of the rows' medians, not medians of the runs' totals. Two kinds with 1, 2, 9
    // and 9, 2, 1 add up to 4 here, while the runs total 10, 4 and 10.
    std::printf("| total | %.1f | %.1f | %.1f | %.1f |\n", total[0], total[1], total[2], total[3]);
    fs::remove_all(dir);
    return 0;
}
