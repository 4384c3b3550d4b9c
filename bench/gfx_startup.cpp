// From process start to the first presented frame of a full-screen picture with a line of Korean
// text; resident memory at that frame; CPU used over two seconds of that still screen in real time.
// Each run is a fresh process of this program; the figures are the median of the runs.
//   bench_gfx_startup [runs]   (offscreen unless SDL_VIDEODRIVER says otherwise)
#include <sys/resource.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/image/Image.h"
#include "engine/image/PngWriter.h"
#include "engine/text/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextSystem.h"
#include "engine/gfx/Window.h"
#include "player_process.h"
#include "resident_memory.h"

namespace {

constexpr int kW = 1280, kH = 720;

// CLOCK_MONOTONIC is one clock for every process, so parent and child times compare.
double monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](timeval v) { return v.tv_sec * 1e3 + v.tv_usec / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

double vmRssMiB() { return benchmemory::mib(benchmemory::resident().total); }

// What a game's title screen is like: a picture with detail, not one colour.
void writePicture(const std::string& path) {
    engine::Image img{kW, kH, std::vector<uint8_t>(static_cast<size_t>(kW) * kH * 4)};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = img.pixels.data() + (static_cast<size_t>(y) * kW + x) * 4;
            p[0] = static_cast<uint8_t>(x * 255 / kW);
            p[1] = static_cast<uint8_t>(y * 255 / kH);
            p[2] = static_cast<uint8_t>((x ^ y) & 0xff);
            p[3] = 255;
        }
    std::string error;
    if (!engine::savePngAtLevel(img, path, engine::kPngFastest, error)) std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), error.c_str());
}

// The measured process: prints the time of the first frame, its VmRSS, the idle CPU share, the frames
// drawn, and VmRSS with the window alone and with the picture loaded.
int child(const std::string& picture) {
    auto window = engine::Window::open({"startup", kW, kH, false, {kW, kH}});
    if (!window) return 1;
    double windowRss = vmRssMiB();
    engine::Director director(*window);
    auto text = std::make_shared<engine::TextSystem>();
    auto scene = engine::Node::create();
    auto bg = engine::Sprite::createFromFile(director.textures(), picture);
    if (bg->empty()) return 1;
    double pictureRss = vmRssMiB();
    bg->setPosition(kW / 2.0f, kH / 2.0f);
    scene->addChild(bg);
    auto line = engine::Label::create(text, "오늘은 비가 내릴 것 같아요. 우산을 챙겨 가세요.", "NanumGothic", 28);
    line->setPosition(kW / 2.0f, 120);
    scene->addChild(line);
    director.runScene(scene);
    director.frame();
    if (director.framesDrawn() != 1) return 1;
    double firstFrame = monotonicMs();
    double rss = vmRssMiB();

    double cpuStart = cpuMs(), wallStart = monotonicMs();
    director.setTick([&](float) {
        if (monotonicMs() - wallStart >= 2000) director.end();
    });
    director.run();
    double idle = (cpuMs() - cpuStart) / (monotonicMs() - wallStart) * 100;
    std::printf("%.3f %.2f %.3f %llu %.2f %.2f\n", firstFrame, rss, idle,
                static_cast<unsigned long long>(director.framesDrawn()), windowRss, pictureRss);
    return 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--child") return child(argv[2]);
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string picture = "/tmp/kova_bench_startup_" + std::to_string(getpid()) + ".png";
    writePicture(picture);

    std::vector<double> startup, rss, idle;
    for (int i = 0; i < runs; ++i) {
        double spawned = 0;
        auto child = playerbench::start("/proc/self/exe", {argv[0], "--child", picture},
                                        playerbench::Output::Captured, [&spawned] { spawned = monotonicMs(); });
        if (child.pid < 0) return 1;
        const std::string reply = playerbench::readToEnd(child.captured);
        const int status = playerbench::exitStatus(child.pid);
        double frameAt = 0, mib = 0, cpu = 0, windowMib = 0, pictureMib = 0;
        unsigned long long drawn = 0;
        if (status != 0 || !(std::istringstream(reply) >> frameAt >> mib >> cpu >> drawn >> windowMib >> pictureMib)) {
            std::fprintf(stderr, "run %d failed\n", i);
            return 1;
        }
        startup.push_back(frameAt - spawned);
        rss.push_back(mib);
        idle.push_back(cpu);
        std::printf("run %d: first frame %.1f ms, VmRSS %.1f MiB (window alone %.1f, with the picture %.1f), "
                    "still screen %.2f %% of a core (%llu frames drawn)\n",
                    i, startup.back(), mib, windowMib, pictureMib, cpu, drawn);
    }
    std::remove(picture.c_str());
    std::printf("median of %d: first frame %.1f ms, VmRSS %.1f MiB, still screen %.2f %% of a core\n", runs,
                median(startup), median(rss), median(idle));
    return 0;
}
