/*
 * Turns the command line into a PlayerOptions or a message for the player. The arguments are
 * walked once from left to right, and the first one that cannot be taken ends the parse. An
 * option's value is the argument right after it, numbers pass through the two strict readers, and
 * an option given twice keeps its last value.
 */
#include "boot/PlayerOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace boot {

namespace {

// The whole text has to be one finite number: "1.5s" fails because end stops at the s, and
// isfinite turns away "inf" and "nan", which strtod accepts.
bool readNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older error would
    // otherwise count against this number.
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

bool readWhole(const std::string& text, std::uint64_t& out) {
    // strtoull accepts a leading minus and wraps: "-1" would read as 18446744073709551615.
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

}  // namespace

const char* playerUsage() {
    return "usage: kova [--game DIR] [--writable DIR] [--headless] [--fixed-step] [--no-draw]\n"
           "            [--scene NAME] [--seed N] [--clock EPOCH] [--input FILE] [--time SECONDS]\n"
           "            [--dump FILE] [--line-log FILE] [--broadcast ADDR] [--tool-port N]\n";
}

std::variant<PlayerOptions, std::string> parsePlayerOptions(int argc, char** argv) {
    PlayerOptions o;
#ifdef KOVA_DEFAULT_GAME_DIR
    o.game = KOVA_DEFAULT_GAME_DIR;
#endif
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Moves i past the value, so the loop does not read it as an option. The next argument is
        // taken whatever it looks like: "--dump --headless" names a dump file "--headless".
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") return std::string();
        if (a == "--headless") o.headless = true;
        else if (a == "--fixed-step") o.fixedStep = true;
        else if (a == "--no-draw") o.noDraw = true;
        else if (a == "--game" || a == "--writable" || a == "--scene" || a == "--input" || a == "--dump" ||
                 a == "--line-log" || a == "--broadcast") {
            if (!value(v) || v.empty()) return std::string(a) + " needs a value";
            if (a == "--game") o.game = v;
            else if (a == "--writable") o.writable = v;
            else if (a == "--scene") o.scene = v;
            else if (a == "--input") o.input = v;
            else if (a == "--dump") o.dump = v;
            else if (a == "--line-log") o.lineLog = v;
            else o.broadcast = v;
        } else if (a == "--seed") {
            std::uint64_t n = 0;
            if (!value(v) || !readWhole(v, n)) return "--seed needs a whole number";
            o.seed = n;
        } else if (a == "--clock" || a == "--time") {
            double n = 0;
            if (!value(v) || !readNumber(v, n) || n < 0) return std::string(a) + " needs a number of seconds, 0 or more";
            (a == "--clock" ? o.clock : o.time) = n;
        } else if (a == "--tool-port") {
            std::uint64_t n = 0;
            // 0: a free port the system chooses (tests side by side).
            if (!value(v) || !readWhole(v, n) || n > 65535) return "--tool-port needs a port from 0 to 65535";
            o.toolPort = static_cast<int>(n);
        } else {
            return "unknown option " + std::string(a);
        }
    }
    // Reached when no default folder was built in and --game was not given.
    if (o.game.empty()) return std::string("--game needs a value");
    return o;
}

}  // namespace boot
