#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/media/DecoderModule.h"
#include "engine/media/MediaDecoder.h"

namespace engine {

class AudioEngine;
class SoundQueue;

// Plays a video file: a worker thread decodes ahead into a few RGBA buffers, tick(dt) on the main
// thread advances the clock and takes the frames that are due, and the sound goes out as an audio
// stream from the first tick on. The ticks are the clock: the sound is not resynchronised after a
// stalled frame. A file that cannot be opened prints why; such a playback has size 0 and never plays.
class VideoPlayback {
public:
    // The size is known when this returns. audio may be null (no sound); else it and module must
    // outlive this.
    VideoPlayback(std::string path, AudioEngine* audio, const DecoderModule& module = DecoderModule::installed());
    ~VideoPlayback();
    VideoPlayback(const VideoPlayback&) = delete;
    VideoPlayback& operator=(const VideoPlayback&) = delete;

    bool isOpen() const { return opened_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // From the start, also when playing or after the end.
    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    // Called from tick once a play reaches the end of the file (not after stop).
    void setCallback(std::function<void()> onFinished) { onFinished_ = std::move(onFinished); }

    // Lockstep: tick waits for the decoder until every frame due by the clock has arrived, so that
    // what shows depends on the ticks only (for fixed-step runs). Off: late frames are skipped.
    void setLockstep(bool on) { lockstep_ = on; }

    // Main thread, once per frame.
    void tick(float dt);
    // The frame on show, width * height RGBA pixels from the top row down; null before the first.
    const std::uint8_t* frame() const;
    // Whether a frame arrived since the last clearNewFrame.
    bool hasNewFrame() const { return newFrame_; }
    void clearNewFrame() { newFrame_ = false; }

private:
    struct Ready {
        int buffer;
        double seconds;
    };

    std::optional<AudioTarget> soundTarget() const;
    bool openDecoder();
    void decodeLoop();
    void halt();

    std::string path_;
    AudioEngine* audio_;
    const DecoderModule& module_;
    std::unique_ptr<MediaDecoder> decoder_;
    bool decoderUsed_ = false;
    bool opened_ = false;
    int width_ = 0;
    int height_ = 0;
    double frameDuration_ = 1.0 / 30;

    std::vector<std::vector<std::uint8_t>> buffers_;
    int current_ = -1;
    bool newFrame_ = false;
    bool playing_ = false;
    bool lockstep_ = false;
    double clock_ = 0;
    double lastShown_ = 0;
    std::function<void()> onFinished_;

    std::shared_ptr<SoundQueue> sound_;
    int soundId_ = -1;
    bool soundWaiting_ = false;

    // Shared with the worker.
    std::mutex mutex_;
    std::condition_variable wake_;      // the worker: a buffer is free, or stop
    std::condition_variable delivered_; // the main thread: a frame or the end arrived
    std::vector<int> free_;
    std::deque<Ready> ready_;
    bool stopWorker_ = false;
    bool decodedAll_ = false;
    std::thread worker_;
};

}  // namespace engine
