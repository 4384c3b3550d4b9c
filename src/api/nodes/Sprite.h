#pragma once
// A picture node: an image given by its logical path (looked up in the writable folder, the package
// and the resource archive) or an engine texture, loaded at once or in the background, with an
// optional hover image.
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "api/nodes/Node.h"

namespace engine {
class Sprite;
class Texture;
}  // namespace engine

namespace kova {

class Sprite : public Node {
public:
    using Picture = std::variant<std::string, std::shared_ptr<engine::Texture>>;

    // A logical path is taken, by precedence, from the writable folder, from a plain file of the
    // package (only while there is no "res.vbk"), or from the file manifest's entry, which may lie
    // in the archive. At once: from that file when it exists, else from the archives. In the
    // background: the sprite at once, sized from the image-size manifest, its picture later.
    // Null when no source is found or no engine sprite comes back.
    static std::shared_ptr<Sprite> create(Api& api, std::string id, Picture path,
                                          std::optional<std::string> hover = std::nullopt, bool atOnce = false);
    // "이미지로딩": a sprite made as create() makes one at once, and dropped; its picture is decoded by
    // the texture cache's workers, and the first node to show it waits for that decode. A slot
    // picture is read in the call. Nothing happens when no source is found.
    static void preload(Api& api, std::string id, const std::string& picture);
    // From a record: loaded at once, the record applied, its colour and connect label restored.
    static std::shared_ptr<Node> gen(Api& api, const nlohmann::json& record);

    Picture path;                        // as given at creation; setSprite leaves it
    std::optional<std::string> overoll;  // hover image

    // Shows another picture (file manifest, plain file, then archives); nothing changes when none is
    // found, nor once the node has exited.
    void setSprite(const std::string& image);
    // The engine name of the texture shown; 0 once the node has exited.
    unsigned getTextureName() const;
    // Smooth (linear) or nearest-pixel filtering of the picture's texture, which every sprite that
    // shows the same picture shares; a picture still loading takes it when it arrives.
    void setAntiAlias(bool smooth);
    void setFlippedY(bool flag) override;
    nlohmann::json serialize() const override;

    // The engine sprite; null once the node let go of it.
    engine::Sprite* sprite() const;

    using Node::Node;

protected:
    void applyBlendMode(const std::string& name) override;
};

}  // namespace kova
