#pragma once
// A node that shows a video: its content size is the video's, anchored at its centre, and it draws
// the frame on show from one texture that each new frame replaces. It ticks on the scheduler it was
// made with while it exists; that scheduler and the audio engine, when given, must outlive it. A video that cannot be opened prints why and
// gives a node of size 0 that draws nothing.
#include <functional>
#include <memory>
#include <string>

#include "engine/gfx/Renderer.h"
#include "engine/media/Scheduler.h"
#include "engine/media/VideoPlayback.h"
#include "engine/scene/Node.h"

namespace engine {

class AudioEngine;
class Texture;

class VideoPlayer : public Node {
public:
    // audio may be null: no sound.
    static std::shared_ptr<VideoPlayer> create(const std::string& path, Scheduler& scheduler, AudioEngine* audio);
    VideoPlayer(const std::string& path, Scheduler& scheduler, AudioEngine* audio);
    ~VideoPlayer() override;

    // From the start; stop keeps the last frame on show.
    void play() { playback_.play(); }
    void stop() { playback_.stop(); }
    bool isPlaying() const { return playback_.isPlaying(); }
    // Called on the main thread once a play reaches the end of the video.
    void setCallback(std::function<void()> onFinished) { playback_.setCallback(std::move(onFinished)); }
    // See VideoPlayback::setLockstep.
    void setLockstep(bool on) { playback_.setLockstep(on); }
    int getWidth() const { return playback_.width(); }
    int getHeight() const { return playback_.height(); }
    bool isOpen() const { return playback_.isOpen(); }

    void draw(Renderer& renderer, const Mat4& world) override;

private:
    VideoPlayback playback_;
    Scheduler& scheduler_;
    ScheduleId tick_ = 0;
    std::shared_ptr<Texture> texture_;
};

}  // namespace engine
