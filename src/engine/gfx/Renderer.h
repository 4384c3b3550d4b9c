#pragma once
// Batched quad renderer. Nodes submit textured quads in design coordinates; quads that share texture,
// program and blend go to GL in one draw call when the state changes or on flush().
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/gfx/Geometry.h"
#include "engine/gfx/GpuTypes.h"
#include "engine/gfx/Mat4.h"

namespace engine {

class Program;
class ProgramState;
class Texture;

struct BlendFunc {
    BlendFactor src = blend::kOne;
    BlendFactor dst = blend::kOneMinusSrcAlpha;
    // The default for premultiplied pictures.
    static constexpr BlendFunc normal() { return {blend::kOne, blend::kOneMinusSrcAlpha}; }
    bool operator==(const BlendFunc&) const = default;
};

struct QuadVertex {
    float x, y;  // design coordinates
    float u, v;  // texture coordinates, v = 0 at the texture's first row
    Color4B color;  // premultiplied
};

// Corners in the order bottom-left, bottom-right, top-left, top-right.
struct Quad {
    QuadVertex v[4];
};

struct DrawState {
    const Texture* texture = nullptr;  // none: plain colour
    BlendFunc blend;
    const ProgramState* program = nullptr;  // none, or one without a program: the plain program
    bool operator==(const DrawState&) const = default;
};

struct RenderStats {
    int drawCalls = 0;
    int quads = 0;
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The local box corners mapped through world, with texture coordinates from uv (0..1, v down).
    static Quad makeQuad(const Mat4& world, Rect local, Rect uv, Color4B color);

    void submit(const Quad& quad, const DrawState& state);
    // Sends the queued quads to GL now.
    void flush();

    // Drawing into a framebuffer of the given pixel size, with design coordinates 0..view mapped onto it.
    // The screen is target 0 and is set by beginScreen.
    void beginScreen(int pixelWidth, int pixelHeight, Size view, Color4F clear);
    void pushTarget(GpuId framebuffer, int pixelWidth, int pixelHeight, Size view);
    void popTarget();
    void clear(Color4F c);
    // Keeps the colour; clipping needs a stencil of zeros.
    void clearStencil();

    // Only what falls inside the rectangle (local coordinates under world) is drawn until popClip.
    void pushClipRect(const Mat4& world, Rect rect);
    void popClip();

    const std::shared_ptr<Texture>& whiteTexture() const { return white_; }
    // The programs used when a node has none: for RGBA pictures and for A8 coverage textures.
    // Each built-in program is compiled when first drawn with or asked for.
    const std::shared_ptr<Program>& plainProgram() { return built(plain_); }
    const std::shared_ptr<Program>& alphaProgram() { return built(alpha_); }

    RenderStats stats() const { return stats_; }
    void resetStats() { stats_ = {}; }

private:
    struct Target {
        GpuId framebuffer;
        int width, height;
        Size view;
        std::vector<Quad> clips;
    };
    bool canSkipBlending() const;
    void applyTarget(const Target& t);
    void applyStencil(int depth);
    void drawStencilQuad(const Quad& q, std::uint32_t stencilOp);

    struct BuiltIn {
        const char* fragment;
        const char* label;
        std::shared_ptr<Program> program = nullptr;
        bool tried = false;  // a program that failed prints once and stays empty
    };
    const std::shared_ptr<Program>& built(BuiltIn& p);

    BuiltIn plain_, alpha_, color_;
    std::shared_ptr<Texture> white_;
    GpuId vbo_ = 0, ibo_ = 0;
    std::vector<QuadVertex> vertices_;
    DrawState state_;
    std::vector<Target> targets_;
    RenderStats stats_;
};

}  // namespace engine
