/*
 * Puts a video playback into the scene. The scheduler callback set up by create advances the
 * playback and marks the node dirty when a picture is waiting; draw then uploads that picture and
 * submits one quad with it.
 */
#include "engine/media/VideoPlayer.h"

#include "engine/gfx/Texture.h"

namespace engine {

std::shared_ptr<VideoPlayer> VideoPlayer::create(const std::string& path, Scheduler& scheduler, AudioEngine* audio) {
    auto player = std::make_shared<VideoPlayer>(path, scheduler, audio);
    // A strong pointer in the callback would keep the player alive through its own schedule entry,
    // and the destructor that removes the entry would not run.
    std::weak_ptr<VideoPlayer> weak = player;
    player->tick_ = scheduler.schedule([weak](float dt) {
        // Held for the tick: the end callback may drop the last other owner.
        if (auto self = weak.lock()) {
            self->playback_.tick(dt);
            if (self->playback_.hasNewFrame())
                self->markDirty();
        }
    });
    return player;
}

VideoPlayer::VideoPlayer(const std::string& path, Scheduler& scheduler, AudioEngine* audio)
    : playback_(path, audio), scheduler_(scheduler) {
    setAnchorPoint({0.5f, 0.5f});
    setContentSize({static_cast<float>(playback_.width()), static_cast<float>(playback_.height())});
}

VideoPlayer::~VideoPlayer() { scheduler_.unschedule(tick_); }

void VideoPlayer::draw(Renderer& renderer, const Mat4& world) {
    if (playback_.hasNewFrame() && playback_.frame()) {
        if (!texture_) {
            texture_ = Texture::create(playback_.width(), playback_.height(), TextureFormat::RGBA8, playback_.frame());
        } else {
            renderer.flush();  // queued quads may still sample the old frame
            texture_->update(0, 0, playback_.width(), playback_.height(), playback_.frame());
        }
        // Cleared after the upload, so a frame that arrives while the node is not drawn stays
        // pending.
        playback_.clearNewFrame();
    }
    // Before the first frame there is nothing to draw.
    if (!texture_)
        return;
    Quad quad = Renderer::makeQuad(world, {{0, 0}, contentSize()}, {{0, 0}, {1, 1}},
                                   premultiplied(displayedColor(), displayedOpacity()));
    renderer.submit(quad, {texture_.get(), BlendFunc::normal(), programState().get()});
}

}  // namespace engine
