#pragma once
// A video over the engine's video player, made from FILES[path]. Its content size is the video's;
// a video that cannot be opened still gives a node, of size 0, that shows nothing. No back link:
// `children` of its parent skips it.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "api/nodes/Node.h"

namespace engine {
class VideoPlayer;
}

namespace kova {

class VideoPlayer : public Node {
public:
    // path: the logical name as scripts pass it ("etc/..."); an absolute one or one with ".." is
    // refused with a printed line, as is a name the manifest lacks.
    static std::shared_ptr<VideoPlayer> create(Api& api, std::string id, std::string path);
    // VideoPlayer(id, path), OverrideDefault, the colour, then play: a restored video starts again.
    // Null for a record without a path.
    static std::shared_ptr<Node> gen(Api& api, const nlohmann::json& record);

    std::string path;

    // play starts from the beginning; stop keeps the last frame on show.
    void play();
    void stop();
    // Called once each time a play reaches the end of the video.
    void setCallback(std::function<void()> onFinished);

    nlohmann::json serialize() const override;
    // The video's width and height; 0, 0 when there is none.
    std::pair<double, double> contentSize() const override;

    // Null when the video was refused.
    engine::VideoPlayer* player() const;

    // Use create; public for make_shared.
    VideoPlayer(Api& api, std::string id) : Node(api, std::move(id)) {}
};

}  // namespace kova
