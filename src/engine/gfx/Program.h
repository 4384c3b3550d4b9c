#pragma once
// Shader programs (GLSL ES 1.00) and the per-node uniform values they draw with.
// Attributes: a_position (location 0), a_color (1), a_texCoord (2).
// Uniforms the renderer sets: u_MVPMatrix (mat4) and u_texture (sampler2D, unit 0).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "engine/gfx/GpuTypes.h"

namespace engine {

class Texture;
struct RedrawFlag;

class Program {
public:
    // Compiles and links; a failure prints the compiler's log and gives nothing.
    static std::shared_ptr<Program> fromSource(std::string_view vertex, std::string_view fragment,
                                               const std::string& label = "shader");
    static std::shared_ptr<Program> fromFiles(const std::string& vertexPath, const std::string& fragmentPath);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    GpuId id() const { return id_; }
    // -1 when the program has no such active uniform.
    UniformLocation uniformLocation(const std::string& name) const;
    UniformLocation mvpLocation() const { return mvp_; }
    UniformLocation textureLocation() const { return texture_; }

private:
    explicit Program(GpuId id);
    GpuId id_;
    UniformLocation mvp_, texture_;
    mutable std::map<std::string, UniformLocation, std::less<>> locations_;
};

// A program and the uniform values of the node it is bound to. Values set before a program is
// made, or for names the program lacks, are kept and sent whenever they apply.
class ProgramState {
public:
    explicit ProgramState(std::shared_ptr<Program> program) : program_(std::move(program)) {}
    const std::shared_ptr<Program>& program() const { return program_; }
    void setFloat(const std::string& name, float value);
    void setTexture(const std::string& name, std::shared_ptr<Texture> texture);
    // Binds the extra textures to units 1.. and sends every value; the program must be in use.
    void apply() const;

    // Kept by the nodes that draw with it while they are in the running scene, so that a new value
    // asks for a redraw.
    void attach(RedrawFlag* flag);
    void detach();
    // The scene's change count at the latest new value given while attached (0: none).
    uint64_t lastChange() const { return changedAt_; }

private:
    void changed();
    std::shared_ptr<Program> program_;
    std::map<std::string, std::variant<float, std::shared_ptr<Texture>>> values_;
    RedrawFlag* redraw_ = nullptr;
    uint64_t changedAt_ = 0;
    int users_ = 0;
};

}  // namespace engine
