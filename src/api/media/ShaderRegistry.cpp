// The shader registry of the Api: at most one shader per id, in registration order.
#include "api/Api.h"
#include "api/media/Shader.h"

namespace kova {

// Keeps the shader map and the id generator in step: an id is released only when an entry was
// really erased. A shader replaced under its id is finalised before the new one is stored, so its
// release comes before the new registration. Unregistering by object passes its address too, not
// the id alone.
void Api::RegistShader(const std::shared_ptr<Shader>& shader) {
    if (!shader) return;
    if (auto old = _regist_.Shaders.find(shader->id); old && old != shader) old->fin();
    _regist_.Shaders.set(shader->id, shader);
    ids_.registered(shader->id);
}

void Api::UnregistShader(const Shader& shader) {
    if (_regist_.Shaders.erase(shader.id, &shader)) ids_.released(shader.id);
}

void Api::UnregistShader(std::string_view id) {
    if (_regist_.Shaders.erase(id)) ids_.released(id);
}

std::shared_ptr<Shader> Api::FindShader(std::string_view id) const { return _regist_.Shaders.find(id); }

std::shared_ptr<Shader> Api::FindShader(const Shader& shader) const { return FindShader(shader.id); }

void Api::ClearShader() {
    for (const auto& shader : _regist_.Shaders.values()) shader->fin();
    _regist_.Shaders.clear();
}

}  // namespace kova
