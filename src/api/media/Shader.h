#pragma once
// A GPU program from a vertex and a fragment shader file, applied to one node, with float and texture
// uniforms. A shader is in the Api's shader registry from its creation until `fin` (its own, a new
// shader under its id, or ClearShader). Main thread only.
#include <memory>
#include <string>

#include "base/OrderedMap.h"
#include "vm/values/Value.h"

namespace engine {
class Program;
class ProgramState;
}  // namespace engine

namespace kova {

class Api;
class Node;
class Sprite;

class Shader {
public:
    // Stores the fields, registers the shader (finalising one already under the id), then builds the
    // program from the two files found through the search paths. A file that is missing or unsafe, or
    // a source that does not compile or link, is printed; the shader is made all the same, and the
    // node it is bound to draws plainly.
    static std::shared_ptr<Shader> create(Api& api, std::string id, std::string vsh, std::string fsh);

    std::string id;
    std::string vsh, fsh;             // as passed
    std::shared_ptr<Node> bindNode;   // the node last bound; kept for its id after it left the scene
    bool isDestroyed = false;         // set by fin
    base::OrderedMap<vm::Value> uniform;  // every float uniform set, as passed, for saving
    std::shared_ptr<engine::Program> program;  // null when the build failed
    std::shared_ptr<engine::ProgramState> glprogramstate;

    // The node takes the program and its uniforms: a "RenderTexture" onto its picture, any other node
    // onto its engine object. Sets bindNode and the node's shaderID. Binding elsewhere later leaves the
    // program on the first node.
    void bind(const std::shared_ptr<Node>& node);
    // Nothing once finalised. Otherwise the value is recorded; unless the bound node is destroyed, the
    // number it stands for (a number or a numeric text) goes to the program.
    void setUniformFloat(const std::string& name, const vm::Value& value);
    // Nothing once finalised or while the bound node is destroyed; otherwise the program samples the
    // sprite's texture under the name. Not recorded.
    void setUniformTexture(const std::string& name, const Sprite& sprite);
    // Leaves the registry and counts as destroyed; the program stays on the node.
    void fin();

    Shader(Api& api, std::string id, std::string vsh, std::string fsh);

private:
    bool boundNodeDestroyed() const;
    void build();
    Api& api_;
};

}  // namespace kova
