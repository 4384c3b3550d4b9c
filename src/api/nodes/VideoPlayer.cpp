/*
 * Turns a script's logical video name into a node. The name is checked, looked up in the manifest
 * and widened to a full path; the engine player made from it becomes the wrapper's node, and a
 * refused name gets a plain engine node instead. Playback calls and the size query go through
 * player(), which tells the two cases apart.
 */
#include "api/nodes/VideoPlayer.h"

#include <algorithm>
#include <string_view>

#include "api/Api.h"
#include "api/ScriptPath.h"
#include "api/nodes/NodeRecord.h"
#include "base/Log.h"
#include "engine/Director.h"
#include "engine/media/VideoPlayer.h"
#include "engine/platform/FileUtils.h"
#include "native/JsonText.h"

namespace kova {
namespace {

// The packaged file for the name, with the full path when the search paths hold it; none when refused.
std::optional<std::string> videoFile(Api& api, const std::string& name) {
    if (!acceptScriptPath(name, "VideoPlayer")) return std::nullopt;
    auto packaged = api.FILES.lookup(name);
    if (!packaged) {
        base::logLine("VideoPlayer: no file for \"" + name + "\" in the manifest");
        return std::nullopt;
    }
    std::string full = api.files().fullPathForFilename(*packaged);
    // An empty full path means the search paths do not hold the file; the packaged name then goes
    // to the engine as it is.
    return full.empty() ? *packaged : full;
}

}  // namespace

std::shared_ptr<VideoPlayer> VideoPlayer::create(Api& api, std::string id, std::string path) {
    auto v = std::make_shared<VideoPlayer>(api, std::move(id));
    v->type = "VideoPlayer";
    v->initialize();
    v->path = std::move(path);
    if (auto file = videoFile(api, v->path)) {
        auto player = engine::VideoPlayer::create(*file, api.scheduler(), api.audio());
        // In fixed-step runs what shows depends on the frames alone.
        player->setLockstep(api.director().isFixedStep());
        v->node = std::move(player);
    } else {
        // With a plain node here the cast in player() gives null, so play, stop and setCallback do
        // nothing and the size is 0, 0.
        v->node = engine::Node::create();
    }
    v->initEventHandler();
    return v;
}

std::shared_ptr<Node> VideoPlayer::gen(Api& api, const nlohmann::json& r) {
    auto id = record::text(r, "id");
    auto path = record::text(r, "path");
    if (!id || !path) return nullptr;
    auto v = create(api, *id, *path);
    v->OverrideDefault(r);
    if (auto c = record::numbers<3>(r, "color")) v->setColor((*c)[0], (*c)[1], (*c)[2]);
    v->play();
    return v;
}

engine::VideoPlayer* VideoPlayer::player() const { return dynamic_cast<engine::VideoPlayer*>(node.get()); }

void VideoPlayer::play() {
    if (engine::VideoPlayer* p = player()) p->play();
}

void VideoPlayer::stop() {
    if (engine::VideoPlayer* p = player()) p->stop();
}

void VideoPlayer::setCallback(std::function<void()> onFinished) {
    if (engine::VideoPlayer* p = player()) p->setCallback(std::move(onFinished));
}

nlohmann::json VideoPlayer::serialize() const {
    nlohmann::json j = Node::serialize();
    // The logical name is saved, not the resolved file, because gen hands it to create, which runs
    // the manifest lookup again.
    j["path"] = native::textToJson(path);
    return j;
}

std::pair<double, double> VideoPlayer::contentSize() const {
    const engine::VideoPlayer* p = player();
    if (!p) return {0, 0};
    return {p->getWidth(), p->getHeight()};
}

}  // namespace kova
