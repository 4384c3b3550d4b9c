/*
 * Builds GL programs from shader source and sends a node's own uniform values to them. Building
 * gives null after any failure, with partial GL objects deleted. ProgramState keeps values by name
 * and looks up their locations only in apply, so they can be set before the program is ready.
 * While attached, each new value also raises the redraw flag. GL calls need the context to be
 * current.
 */
#include "engine/gfx/Program.h"

#include "base/Log.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/gfx/RedrawFlag.h"
#include "engine/gfx/Texture.h"

namespace engine {
namespace {

std::string infoLog(GLuint object, bool isProgram) {
    GLint len = 0;
    if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &len);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &len);
    // The length counts the final zero. With no log, one zeroed byte remains and the result is an
    // empty string.
    std::vector<char> buf(len > 1 ? len : 1);
    if (isProgram) glGetProgramInfoLog(object, static_cast<GLsizei>(buf.size()), nullptr, buf.data());
    else glGetShaderInfoLog(object, static_cast<GLsizei>(buf.size()), nullptr, buf.data());
    return buf.data();
}

GLuint compile(GLenum kind, std::string_view source, const std::string& label) {
    GLuint s = glCreateShader(kind);
    const char* text = source.data();
    // The length is passed because a string_view need not end in a zero.
    GLint len = static_cast<GLint>(source.size());
    glShaderSource(s, 1, &text, &len);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        base::logf("%s: the %s shader does not compile:\n%s\n", label.c_str(),
                     kind == GL_VERTEX_SHADER ? "vertex" : "fragment", infoLog(s, false).c_str());
        glDeleteShader(s);
        return 0;
    }
    return s;
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace

std::shared_ptr<Program> Program::fromSource(std::string_view vertex, std::string_view fragment,
                                             const std::string& label) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, label);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragment, label) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return nullptr;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Attribute locations take effect at linking, so they must be bound before it.
    glBindAttribLocation(p, 0, "a_position");
    glBindAttribLocation(p, 1, "a_color");
    glBindAttribLocation(p, 2, "a_texCoord");
    glLinkProgram(p);
    // Attached shaders are only marked for deletion; GL frees them when the program goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        base::logf("%s: the program does not link:\n%s\n", label.c_str(), infoLog(p, true).c_str());
        glDeleteProgram(p);
        return nullptr;
    }
    return std::shared_ptr<Program>(new Program(p));
}

std::shared_ptr<Program> Program::fromFiles(const std::string& vertexPath, const std::string& fragmentPath) {
    std::string vs, fs;
    if (!readFile(vertexPath, vs)) {
        base::logf("shader: cannot read %s\n", vertexPath.c_str());
        return nullptr;
    }
    if (!readFile(fragmentPath, fs)) {
        base::logf("shader: cannot read %s\n", fragmentPath.c_str());
        return nullptr;
    }
    return fromSource(vs, fs, vertexPath + " + " + fragmentPath);
}

Program::Program(GLuint id) : id_(id) {
    mvp_ = glGetUniformLocation(id, "u_MVPMatrix");
    texture_ = glGetUniformLocation(id, "u_texture");
}

Program::~Program() {
    if (id_) glDeleteProgram(id_);
}

GLint Program::uniformLocation(const std::string& name) const {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    GLint loc = glGetUniformLocation(id_, name.c_str());
    // A result of -1 is stored too, so a missing name is asked of GL once.
    locations_.emplace(name, loc);
    return loc;
}

void ProgramState::setFloat(const std::string& name, float value) {
    values_[name] = value;
    changed();
}

void ProgramState::setTexture(const std::string& name, std::shared_ptr<Texture> texture) {
    values_[name] = std::move(texture);
    changed();
}

void ProgramState::changed() {
    if (!redraw_) return;
    redraw_->set = true;
    // Counts up before storing, so the first change is 1 and 0 still means none. Setting an equal
    // value counts as a change as well.
    changedAt_ = ++redraw_->changes;
}

void ProgramState::attach(RedrawFlag* flag) {
    // Nodes sharing this state share one flag: the latest attach decides it. Each attach needs its
    // own detach.
    redraw_ = flag;
    ++users_;
}

void ProgramState::detach() {
    // The flag is dropped only when the last user leaves; an extra detach does nothing.
    if (users_ > 0 && --users_ == 0) redraw_ = nullptr;
}

void ProgramState::apply() const {
    if (!program_) return;
    // Unit 0 belongs to u_texture. Names the program lacks use up no unit, so two textures it does
    // have get units 1 and 2, in name order.
    GLint unit = 1;
    for (auto& [name, value] : values_) {
        GLint loc = program_->uniformLocation(name);
        if (loc < 0) continue;
        if (auto* f = std::get_if<float>(&value)) {
            glUniform1f(loc, *f);
        } else if (auto& tex = std::get<std::shared_ptr<Texture>>(value)) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, tex->id());
            // The sampler takes the plain unit number, not the GL_TEXTURE0 constant.
            glUniform1i(loc, unit);
            ++unit;
        }
    }
    // Leaves unit 0 active, so later texture binds do not land on an extra unit.
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace engine
