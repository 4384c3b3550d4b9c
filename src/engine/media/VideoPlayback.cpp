/*
 * Plays a file with two threads that pass picture buffers around by index: the worker takes a free
 * one, decodes into it and queues it with its time, and tick shows it once the clock reaches that
 * time and frees the one before. Sound goes from the worker into a queue that the audio engine's
 * callback empties. The lists and the stop and end flags are shared under one mutex, while the
 * clock and the frame on show belong to the thread that ticks. Each play first halts the previous
 * one.
 */
#include "engine/media/VideoPlayback.h"

#include "base/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/media/AudioEngine.h"
#include "engine/media/SoundQueue.h"

namespace engine {
namespace {

constexpr int kBuffers = 5;  // the frame on show and four decoded ahead

}  // namespace

VideoPlayback::VideoPlayback(std::string path, AudioEngine* audio, const DecoderModule& module)
    : path_(std::move(path)), audio_(audio), module_(module) {
    // When this fails, opened_ stays false and the size 0, and play returns at once.
    if (!openDecoder())
        return;
    opened_ = true;
    width_ = decoder_->width();
    height_ = decoder_->height();
    frameDuration_ = decoder_->frameDuration();
}

VideoPlayback::~VideoPlayback() { halt(); }

std::optional<AudioTarget> VideoPlayback::soundTarget() const {
    if (!audio_ || !audio_->isOpen())
        return std::nullopt;
    return AudioTarget{audio_->frequency(), audio_->outputChannels()};
}

bool VideoPlayback::openDecoder() {
    std::optional<AudioTarget> target = soundTarget();
    std::string error;
    decoder_ = MediaDecoder::open(path_, target ? &*target : nullptr, error, module_);
    if (!decoder_)
        base::logf("VideoPlayback: %s\n", error.c_str());
    return decoder_ != nullptr;
}

const std::uint8_t* VideoPlayback::frame() const {
    return current_ >= 0 ? buffers_[static_cast<std::size_t>(current_)].data() : nullptr;
}

void VideoPlayback::play() {
    if (!opened_)
        return;
    // Joins the old worker, so everything below can touch the decoder, buffers and lists without
    // the lock until the new thread starts.
    halt();
    // A decoder that has run is opened afresh: reading from the start again is all a play needs.
    if (decoderUsed_ && !openDecoder()) {
        playing_ = false;
        return;
    }
    decoderUsed_ = true;
    if (buffers_.empty())
        buffers_.assign(kBuffers, std::vector<std::uint8_t>(static_cast<std::size_t>(width_) * height_ * 4));
    free_.clear();
    // The frame on show keeps its buffer, so a replay shows the old picture until the first new
    // one is due. That leaves 4 free buffers, or all 5 on a first play.
    for (int i = 0; i < kBuffers; ++i)
        if (i != current_)
            free_.push_back(i);
    ready_.clear();
    decodedAll_ = false;
    stopWorker_ = false;
    clock_ = 0;
    lastShown_ = 0;
    if (auto target = soundTarget(); target && decoder_->hasAudio()) {
        std::size_t frameBytes = static_cast<std::size_t>(target->channels) * 2;
        // Room for two seconds: 44100 Hz stereo takes 44100 * 4 * 2 = 352800 bytes.
        sound_ = std::make_shared<SoundQueue>(static_cast<std::size_t>(target->frequency) * frameBytes * 2, frameBytes);
        // The callback owns a share of the queue, so the queue outlives sound_.reset() for as long
        // as the callback exists.
        soundId_ = audio_->playStream([queue = sound_](std::uint8_t* out, int bytes) {
            queue->pull(out, static_cast<std::size_t>(bytes));
        }, 1.0f);
        // The sound starts with the first tick, as the picture does.
        audio_->pause(soundId_);
        soundWaiting_ = true;
    }
    playing_ = true;
    worker_ = std::thread(&VideoPlayback::decodeLoop, this);
}

void VideoPlayback::stop() {
    halt();
    playing_ = false;
}

void VideoPlayback::halt() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the worker cannot check the flag, miss the notification and then
        // sleep for good.
        stopWorker_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
    if (soundId_ >= 0)
        audio_->stop(soundId_);
    soundId_ = -1;
    soundWaiting_ = false;
    sound_.reset();
}

void VideoPlayback::decodeLoop() {
    std::vector<std::uint8_t> samples;
    int buffer = -1;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (buffer < 0) {
                wake_.wait(lock, [&] { return stopWorker_ || !free_.empty(); });
                if (!stopWorker_) {
                    buffer = free_.back();
                    free_.pop_back();
                }
            }
            if (stopWorker_)
                break;
        }
        double seconds = 0;
        samples.clear();
        // Decoding runs without the lock: the buffer in hand is in neither list, so the other
        // thread does not touch it.
        auto item = decoder_->next(buffers_[static_cast<std::size_t>(buffer)].data(), seconds, samples);
        if (item == MediaDecoder::Item::Audio) {
            // Dropped when the queue is full: the decoder never waits on the sound device.
            if (sound_)
                sound_->push(samples.data(), samples.size());
            // The buffer stays in hand, since sound did not use it; the next picture goes into it.
            continue;
        }
        if (item == MediaDecoder::Item::Video) {
            {
                std::lock_guard lock(mutex_);
                ready_.push_back({buffer, seconds});
            }
            delivered_.notify_one();
            buffer = -1;
            continue;
        }
        if (item == MediaDecoder::Item::Error)
            base::logf("VideoPlayback: %s\n", decoder_->error().c_str());
        break;
    }
    {
        std::lock_guard lock(mutex_);
        if (buffer >= 0)
            free_.push_back(buffer);
        // Set after an error too, so a broken file ends like a finished one and a lockstep tick
        // does not wait forever.
        decodedAll_ = true;
    }
    delivered_.notify_one();
}

void VideoPlayback::tick(float dt) {
    if (!playing_)
        return;
    if (soundWaiting_) {
        audio_->resume(soundId_);
        soundWaiting_ = false;
    }
    clock_ += dt;
    bool decodedAll = false;
    bool tookFrame = false;
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            bool freed = false;
            // Takes every due frame and keeps the latest: at clock 0.10 with frames at 0.03, 0.06
            // and 0.12, the one at 0.06 shows and the buffer of 0.03 is freed again.
            while (!ready_.empty() && ready_.front().seconds <= clock_) {
                if (current_ >= 0)
                    free_.push_back(current_);
                current_ = ready_.front().buffer;
                lastShown_ = ready_.front().seconds;
                ready_.pop_front();
                tookFrame = freed = true;
            }
            // Must come before the wait below, as the worker may itself be waiting for a buffer.
            if (freed)
                wake_.notify_one();
            // Frames past the clock, or the end, show that nothing due is missing.
            if (!lockstep_ || decodedAll_ || !ready_.empty())
                break;
            delivered_.wait(lock, [&] { return decodedAll_ || !ready_.empty(); });
        }
        decodedAll = decodedAll_ && ready_.empty();
    }
    if (tookFrame)
        newFrame_ = true;
    // The last picture stays for its own duration: shown at 2.00 with 0.04 per frame, the play
    // ends at 2.04.
    if (decodedAll && clock_ >= lastShown_ + frameDuration_) {
        halt();
        playing_ = false;
        // The callback may play again or drop this playback: nothing of it is touched afterwards.
        if (auto finished = onFinished_)
            finished();
    }
}

}  // namespace engine
