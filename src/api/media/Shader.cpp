/*
 * Turns two script-named shader files into a program state and hands that state to the engine
 * object of a node. Creation registers the shader before building it, so an older shader under the
 * id is finalised first. Uniforms go to the program state, which exists even when the program is
 * null, so the setters need no check for a failed build.
 */
#include "api/media/Shader.h"

#include "api/Api.h"
#include "api/ScriptPath.h"
#include "api/nodes/Node.h"
#include "api/nodes/RenderTexture.h"
#include "api/nodes/Sprite.h"
#include "base/Log.h"
#include "engine/gfx/Program.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace kova {

Shader::Shader(Api& api, std::string shaderId, std::string vertex, std::string fragment)
    : id(std::move(shaderId)), vsh(std::move(vertex)), fsh(std::move(fragment)), api_(api) {}

std::shared_ptr<Shader> Shader::create(Api& api, std::string id, std::string vsh, std::string fsh) {
    auto s = std::make_shared<Shader>(api, std::move(id), std::move(vsh), std::move(fsh));
    api.RegistShader(s);
    s->build();
    return s;
}

void Shader::build() {
    auto find = [this](const std::string& name) -> std::string {
        if (!acceptScriptPath(name, "shader " + id)) return {};
        std::string full = api_.files().fullPathForFilename(name);
        if (full.empty()) base::logLine("shader " + id + ": no file " + name);
        return full;
    };
    const std::string vertex = find(vsh);
    // A missing vertex file skips the fragment lookup, so one line is printed and fromFiles gets
    // no empty path.
    const std::string fragment = vertex.empty() ? std::string() : find(fsh);
    if (!fragment.empty()) program = engine::Program::fromFiles(vertex, fragment);
    glprogramstate = std::make_shared<engine::ProgramState>(program);
}

bool Shader::boundNodeDestroyed() const { return bindNode && bindNode->isDestroyed; }

void Shader::bind(const std::shared_ptr<Node>& node) {
    if (!node) return;
    bindNode = node;
    node->shaderID = id;
    engine::Node* target = node->node.get();
    if (auto* texture = dynamic_cast<RenderTexture*>(node.get())) {
        engine::RenderTexture* picture = texture->texture();
        // A null picture leaves no target: bindNode and shaderID are set by then, but no engine
        // object takes the program.
        target = picture ? &picture->sprite() : nullptr;
    }
    if (target) target->setProgramState(glprogramstate);
}

void Shader::setUniformFloat(const std::string& name, const vm::Value& value) {
    if (isDestroyed) return;
    // Recorded before the checks below, so a value that is no number, or one set while the bound
    // node is destroyed, is kept too.
    uniform.set(name, value);
    if (boundNodeDestroyed()) return;
    auto number = value.toNumber();
    if (!number) {
        base::logLine("shader " + id + ": the uniform " + name + " is not a number: " + value.toText());
        return;
    }
    glprogramstate->setFloat(name, static_cast<float>(*number));
}

void Shader::setUniformTexture(const std::string& name, const Sprite& sprite) {
    if (isDestroyed || boundNodeDestroyed()) return;
    // Returns before the sprite's texture is reached when its texture name is 0.
    if (sprite.getTextureName() == 0) return;
    glprogramstate->setTexture(name, sprite.sprite()->texture());
}

void Shader::fin() {
    api_.UnregistShader(*this);
    isDestroyed = true;
}

}  // namespace kova
