// The project's own share of resident memory at the first frame of a full-screen picture with a line
// of Korean text, over two baselines, each in a fresh process:
//   - a bare window with its GL ES context that has shown one cleared frame;
//   - the same window after GL drew one quad with a shader of its own, which is what any program
//     pays before it draws (Mesa's shader compiler, llvmpipe's code generator).
// Each figure is VmRSS (with its anonymous and file-backed parts) at one step.
//   bench_gfx_resident   (offscreen unless SDL_VIDEODRIVER says otherwise)
#include <malloc.h>
#include <unistd.h>

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/gfx/Window.h"
#include "engine/image/Image.h"
#include "engine/image/PngWriter.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "player_process.h"
#include "resident_memory.h"

namespace {

constexpr int kW = 1280, kH = 720;

struct Resident {
    double total = 0, anon = 0, file = 0;  // MiB
};

Resident resident() {
    const benchmemory::Resident r = benchmemory::resident();
    return {benchmemory::mib(r.total), benchmemory::mib(r.anon), benchmemory::mib(r.file)};
}

Resident report(const char* step, const Resident& base) {
    Resident r = resident();
    struct mallinfo2 m = mallinfo2();
    std::printf("%-34s VmRSS %6.1f MiB (anon %6.1f, file %5.1f)  +%5.1f over the baseline; heap in use %5.1f, "
                "free %5.1f, mmapped %5.1f MiB\n",
                step, r.total, r.anon, r.file, r.total - base.total, m.uordblks / 1048576.0, m.fordblks / 1048576.0,
                m.hblkhd / 1048576.0);
    return r;
}

// A picture with detail, as a game's title screen is.
bool writePicture(const std::string& path) {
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
    if (engine::savePngAtLevel(img, path, engine::kPngFastest, error)) return true;
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), error.c_str());
    return false;
}

GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// One full-window quad drawn with a program of its own, and everything made for it deleted again.
void drawOneQuad(engine::Window& window) {
    GLuint program = glCreateProgram();
    GLuint vs = compile(GL_VERTEX_SHADER, "attribute vec2 a; void main() { gl_Position = vec4(a, 0.0, 1.0); }");
    GLuint fs = compile(GL_FRAGMENT_SHADER, "precision mediump float; void main() { gl_FragColor = vec4(0.5); }");
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "a");
    glLinkProgram(program);
    glUseProgram(program);
    const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    window.present();
    glFinish();
    glDisableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
}

int measure(const std::string& picture, bool glFirst) {
    Resident none{};
    report("process start", none);
    auto window = engine::Window::open({"resident", kW, kH, false, {kW, kH}});
    if (!window) return 1;
    report("window and context", none);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    window->present();
    glFinish();
    Resident bare = report("bare window, one cleared frame", none);
    if (glFirst) {
        drawOneQuad(*window);
        bare = report("GL drew one quad of its own", none);
    }

    auto director = std::make_unique<engine::Director>(*window);
    report("frame loop and renderer made", bare);
    auto scene = engine::Node::create();
    auto bg = engine::Sprite::createFromFile(director->textures(), picture);
    if (bg->empty()) return 1;
    report("picture loaded", bare);
    bg->setPosition(kW / 2.0f, kH / 2.0f);
    scene->addChild(bg);
    auto line = engine::Label::create(director->text(), "오늘은 비가 내릴 것 같아요. 우산을 챙겨 가세요.",
                                      "NanumGothic", 28);
    line->setPosition(kW / 2.0f, 120);
    scene->addChild(line);
    report("label made", bare);
    director->runScene(scene);
    director->frame();
    if (director->framesDrawn() != 1) return 1;
    const Resident first = report("first frame", bare);
    for (int i = 0; i < 30; ++i) {
        line->setPosition(kW / 2.0f + static_cast<float>(i % 2), 120);
        director->frame();
    }
    report("after 30 more frames", bare);
    std::printf("project share at the first frame over %s: %.1f MiB (anon %.1f, file %.1f)\n",
                glFirst ? "GL's own first quad" : "the bare window", first.total - bare.total, first.anon - bare.anon,
                first.file - bare.file);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--measure") return measure(argv[2], false);
    if (argc == 3 && std::string(argv[1]) == "--measure-gl") return measure(argv[2], true);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The picture is written here so that its encoding leaves nothing in the measured process.
    std::string picture = "/tmp/kova_bench_resident_" + std::to_string(getpid()) + ".png";
    if (!writePicture(picture)) return 1;
    int failed = 0;
    for (std::string flag : {"--measure", "--measure-gl"}) {
        const auto child =
            playerbench::start("/proc/self/exe", {argv[0], flag, picture}, playerbench::Output::Inherited);
        if (child.pid < 0 || playerbench::exitStatus(child.pid) != 0) failed = 1;
        std::printf("\n");
    }
    std::remove(picture.c_str());
    return failed;
}
