/*
 * Collects quads in one vertex list and sends them to GL as a single indexed draw when the draw
 * state changes, the list is full or someone flushes. flush() draws with the GL state and top
 * target of that moment, so changes of target, clip and clear flush first. targets_ is a stack,
 * and each target carries its own open clip rectangles. The stencil counts how many nested clips a
 * pixel lies inside, and drawing passes where that count equals the number of open clips.
 */
#include "engine/gfx/Renderer.h"

#include "base/Log.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdio>
#include <type_traits>

#include "engine/gfx/Program.h"
#include "engine/gfx/Texture.h"

namespace engine {
namespace {

// The header's own types and blend factors go to GL without conversion, so they must equal GL's.
static_assert(std::is_same_v<GLuint, GpuId> && std::is_same_v<GLint, UniformLocation>);
static_assert(blend::kZero == GL_ZERO && blend::kOne == GL_ONE && blend::kSrcColor == GL_SRC_COLOR &&
              blend::kOneMinusSrcColor == GL_ONE_MINUS_SRC_COLOR && blend::kSrcAlpha == GL_SRC_ALPHA &&
              blend::kOneMinusSrcAlpha == GL_ONE_MINUS_SRC_ALPHA && blend::kDstAlpha == GL_DST_ALPHA &&
              blend::kOneMinusDstAlpha == GL_ONE_MINUS_DST_ALPHA && blend::kDstColor == GL_DST_COLOR &&
              blend::kOneMinusDstColor == GL_ONE_MINUS_DST_COLOR && blend::kSrcAlphaSaturate == GL_SRC_ALPHA_SATURATE);

// 16000 quads use 64000 vertices, so the highest index is 63999, below the 65535 a GLushort holds.
constexpr size_t kMaxQuads = 16000;  // indices fit 16 bits

const char* kVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* kPlainFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord); }
)";

const char* kColorFragment = R"(
precision mediump float;
varying vec4 v_color;
void main() { gl_FragColor = v_color; }
)";

// An alpha texture samples as black with coverage in a, so only a is used. It scales all four
// channels to keep the colour premultiplied: (1, 0.5, 0, 1) at coverage 0.5 becomes (0.5, 0.25, 0,
// 0.5).
const char* kAlphaFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord).a; }
)";

}  // namespace

Renderer::Renderer()
    : plain_{kPlainFragment, "plain program"},
      alpha_{kAlphaFragment, "coverage program"},
      color_{kColorFragment, "colour program"} {
    white_ = Texture::fromImage({1, 1, {255, 255, 255, 255}});
    std::vector<GLushort> idx;
    idx.reserve(kMaxQuads * 6);
    for (size_t q = 0; q < kMaxQuads; ++q) {
        auto b = static_cast<GLushort>(q * 4);
        // Two triangles that share the edge between corners 1 and 2; the second quad gets 4, 5, 6,
        // 6, 5, 7. The pattern is the same for every batch, so the index buffer is filled once.
        for (GLushort o : {0, 1, 2, 2, 1, 3}) idx.push_back(static_cast<GLushort>(b + o));
    }
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(GLushort)), idx.data(),
                 GL_STATIC_DRAW);
    vertices_.reserve(4096);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

Renderer::~Renderer() {
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
}

const std::shared_ptr<Program>& Renderer::built(BuiltIn& p) {
    if (!p.tried) {
        // Marked before compiling, so a failed program is not compiled again; flush() then drops
        // the batches that need it.
        p.tried = true;
        p.program = Program::fromSource(kVertex, p.fragment, p.label);
    }
    return p.program;
}

Quad Renderer::makeQuad(const Mat4& w, Rect r, Rect uv, Color4B color) {
    Quad q;
    const Vec2 corners[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.maxY()}};
    // The bottom of the box shows the texture's last rows.
    const float us[4] = {uv.minX(), uv.maxX(), uv.minX(), uv.maxX()};
    const float vs[4] = {uv.maxY(), uv.maxY(), uv.minY(), uv.minY()};
    for (int i = 0; i < 4; ++i) {
        Vec2 p = w.apply(corners[i]);
        q.v[i] = {p.x, p.y, us[i], vs[i], color};
    }
    return q;
}

// Appends to the current batch, or draws that batch first when the state differs or the list is
// full. States are compared by address and the pointers are read again in flush(), so a texture or
// program state must live until then, and changing a program state's values in between also
// affects quads already queued.
void Renderer::submit(const Quad& quad, const DrawState& state) {
    if (state.texture && state.texture->id() == 0) return;  // a texture that could not be made
    if (!(state == state_) || vertices_.size() >= kMaxQuads * 4) {
        flush();
        state_ = state;
    }
    vertices_.insert(vertices_.end(), quad.v, quad.v + 4);
}

void Renderer::flush() {
    if (vertices_.empty()) return;
    const Program* program = nullptr;
    // The node's own program comes first, then the coverage program for A8. Untextured and white
    // quads share the colour program, since multiplying by white changes nothing and the texture
    // read is saved.
    if (state_.program && state_.program->program()) program = state_.program->program().get();
    else if (state_.texture && state_.texture->format() == TextureFormat::A8) program = built(alpha_).get();
    else if (!state_.texture || state_.texture == white_.get()) program = built(color_).get();
    else program = built(plain_).get();
    if (!program) {
        vertices_.clear();
        return;
    }
    glUseProgram(program->id());
    if (!targets_.empty()) {
        // The projection comes from the top target, which is why pushTarget() and popTarget()
        // flush before they touch the stack.
        const Size& v = targets_.back().view;
        Mat4 proj = Mat4::ortho(0, v.width, 0, v.height);
        glUniformMatrix4fv(program->mvpLocation(), 1, GL_FALSE, proj.m);
    }
    glUniform1i(program->textureLocation(), 0);
    // Applied before texture unit 0 is selected, so the batch's texture lands on unit 0 whichever
    // unit this leaves active.
    if (state_.program && state_.program->program()) state_.program->apply();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, state_.texture ? state_.texture->id() : white_->id());
    if (canSkipBlending()) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(state_.blend.src, state_.blend.dst);
    }

    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(QuadVertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    // Two floats feed a vec4, and GL fills in z = 0 and w = 1. The colour bytes below are
    // normalised, so 255 arrives in the shader as 1.0.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, x)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(QuadVertex, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, u)));
    auto quads = static_cast<GLsizei>(vertices_.size() / 4);
    glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
    stats_.drawCalls += 1;
    stats_.quads += quads;
    vertices_.clear();
}

bool Renderer::canSkipBlending() const {
    // Opaque quads of an opaque picture under the normal blend cover what is below exactly.
    if (state_.program || !(state_.blend == BlendFunc::normal())) return false;
    const Texture* t = state_.texture ? state_.texture : white_.get();
    if (!t->isOpaque()) return false;
    for (const QuadVertex& v : vertices_)
        if (v.color.a != 255) return false;
    return true;
}

void Renderer::beginScreen(int pixelWidth, int pixelHeight, Size view, Color4F c) {
    flush();
    // Targets and clips left open from before are dropped here, so the stack starts again with the
    // screen alone.
    targets_.clear();
    targets_.push_back({0, pixelWidth, pixelHeight, view, {}});
    applyTarget(targets_.back());
    clear(c);
}

void Renderer::pushTarget(GLuint framebuffer, int pixelWidth, int pixelHeight, Size view) {
    flush();
    targets_.push_back({framebuffer, pixelWidth, pixelHeight, view, {}});
    applyTarget(targets_.back());
}

void Renderer::popTarget() {
    flush();
    if (targets_.empty()) {
        base::logf("renderer: popTarget without a matching pushTarget\n");
        return;
    }
    targets_.pop_back();
    if (targets_.empty()) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    else applyTarget(targets_.back());
}

// Also restores the clip test, so returning to an outer target brings its open clips back into
// force. A newly pushed target has none and starts unclipped. The viewport is in pixels, while the
// projection uses the design size.
void Renderer::applyTarget(const Target& t) {
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glViewport(0, 0, t.width, t.height);
    applyStencil(static_cast<int>(t.clips.size()));
}

void Renderer::clear(Color4F c) {
    // Quads queued earlier belong under the clear; drawn later, they would appear on top of it.
    flush();
    glClearColor(c.r, c.g, c.b, c.a);
    glStencilMask(0xff);
    glClearStencil(0);
    // Depth is never tested; clearing it with the stencil lets llvmpipe clear whole tiles at once.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Renderer::clearStencil() {
    flush();
    glStencilMask(0xff);
    glClearStencil(0);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Sets the test for ordinary drawing with depth clips open. The stencil is only compared and kept,
// so drawing cannot disturb the counts.
void Renderer::applyStencil(int depth) {
    if (depth == 0) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, depth, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// Draws the quad into the stencil alone, with the colour writes masked off. The queue must be
// empty on entry, or the waiting quads would be drawn under this mask and stencil operation and be
// lost from the picture.
void Renderer::drawStencilQuad(const Quad& q, std::uint32_t op) {
    auto& clips = targets_.back().clips;
    glEnable(GL_STENCIL_TEST);
    // Only where every enclosing rectangle already passed.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(clips.size()), 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, op);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    submit(q, DrawState{});
    flush();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// The first rectangle raises 0 to 1 inside itself, and drawing then needs 1. A second raises 1 to
// 2 only where the first already covers, so the visible part is their intersection. The corners
// pass through world, so a rotated box clips as a rotated box. The quad is kept because popClip()
// must redraw the same shape.
void Renderer::pushClipRect(const Mat4& world, Rect rect) {
    if (targets_.empty()) return;
    flush();
    Quad q = makeQuad(world, rect, {{0, 0}, {1, 1}}, {255, 255, 255, 255});
    drawStencilQuad(q, GL_INCR);
    targets_.back().clips.push_back(q);
    applyStencil(static_cast<int>(targets_.back().clips.size()));
}

void Renderer::popClip() {
    if (targets_.empty() || targets_.back().clips.empty()) return;
    flush();
    auto& clips = targets_.back().clips;
    Quad q = clips.back();
    clips.pop_back();
    // Wind this rectangle back out of the stencil so that the enclosing level stands again.
    glEnable(GL_STENCIL_TEST);
    // The popped level is one above what remains: closing the second of two clips turns 2 back
    // into 1, and drawing then tests for 1 again.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(clips.size() + 1), 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    submit(q, DrawState{});
    flush();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    applyStencil(static_cast<int>(clips.size()));
}

}  // namespace engine
