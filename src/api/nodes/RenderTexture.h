#pragma once
// A node that draws a chosen set of nodes into a texture, in every frame where something of theirs
// changed, so that a shader bound to its picture filters them. The listed nodes are seen only
// through the texture: on screen they are hidden, and nothing else is touched. Its engine object has
// no link back to this node.
#include <memory>
#include <string>
#include <vector>

#include "api/nodes/Node.h"

namespace engine {
class Renderer;
class RenderTexture;
}  // namespace engine

namespace kova {

class Timer;

class RenderTexture : public Node {
public:
    // A width by height texture (8-bit RGBA) centred on the node's position, placed at (width / 2,
    // height / 2), and a repeating per-frame timer (generated id, user data {uid}) that renders it.
    static std::shared_ptr<RenderTexture> create(Api& api, std::string id, double width, double height,
                                                 std::vector<std::string> renderList);
    // From a record: its size and list, then the record applied (its saved position).
    static std::shared_ptr<Node> gen(Api& api, const nlohmann::json& record);

    std::vector<std::string> renderList;  // ids of the nodes drawn into the texture
    std::shared_ptr<Timer> timer;

    // The exit event: stops the timer and shows again every listed node still there.
    void onExit();
    // The timer's function: renders the render texture that the timer's uid finds (clear colour
    // transparent) when what it shows changed since its last pass, or stops the timer when the id
    // finds none.
    static void update(Api& api, Timer& timer);
    // Whether one of the listed ids finds that very node, not destroyed.
    bool isRenderNode(const Node& n) const;
    // One pass: the texture is cleared to (r, g, b, a) (0 to 1); every listed node that is there is
    // drawn into it where it stands in the scene, in the scene's draw order, under its ancestors'
    // transforms and clipping; then the listed nodes are hidden on screen.
    void render(double r, double g, double b, double a);
    // Whether a pass now would draw something else than the last one: the listed ids find other
    // nodes, or a listed node, what it holds or what holds it changed since.
    bool changedSinceLastPass();
    nlohmann::json serialize() const override;

    engine::RenderTexture* texture() const;

    using Node::Node;

private:
    void drawListed(engine::Renderer& renderer, const engine::Node& parent, const engine::Mat4& parentWorld) const;
    // The listed nodes that are there now, and their engine objects in address order.
    void collectListed();
    std::vector<std::shared_ptr<Node>> listed_;  // kept between passes so that a pass allocates nothing new
    std::vector<const engine::Node*> listedObjects_;
    std::vector<const engine::Node*> drawnObjects_;  // those of the last pass
    uint64_t drawnAt_ = 0;                           // the scene's change count after the last pass; 0: none yet
};

}  // namespace kova
