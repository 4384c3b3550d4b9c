/*
 * Decodes music on a worker thread into a bounded queue that the audio side drains. open() creates
 * the decoder first, so an unreadable file fails before a thread exists. From then on decodeLoop
 * alone uses the decoder, and it shares only the queue and two atomic flags with other threads.
 */
#include "engine/media/MusicStream.h"

#include "base/Log.h"

#include <cstdio>
#include <vector>

namespace engine {
namespace {

constexpr double kQueueSeconds = 0.5;

}  // namespace

std::unique_ptr<MusicStream> MusicStream::open(const std::string& path, bool loop, const AudioTarget& target,
                                               std::string& error) {
    auto decoder = MediaDecoder::openSound(path, target, error);
    if (!decoder)
        return nullptr;
    return std::unique_ptr<MusicStream>(new MusicStream(path, loop, target, std::move(decoder)));
}

// The queue holds half a second: at 44100 Hz stereo, 22050 frames * 2 channels * 2 bytes = 88200
// bytes. Its second argument is the size of one frame, here 4 bytes.
MusicStream::MusicStream(std::string path, bool loop, const AudioTarget& target, std::unique_ptr<MediaDecoder> decoder)
    : path_(std::move(path)),
      loop_(loop),
      target_(target),
      decoder_(std::move(decoder)),
      queue_(static_cast<std::size_t>(target.frequency * kQueueSeconds) * target.channels * 2,
             static_cast<std::size_t>(target.channels) * 2) {
    // Started in the body, once the members the loop uses are initialised.
    worker_ = std::thread(&MusicStream::decodeLoop, this);
}

MusicStream::~MusicStream() {
    // The flag must be set before the wake, so that a worker waiting for room in the queue sees
    // it; the join then keeps the members alive until the loop has ended.
    stop_.store(true);
    queue_.wake();
    worker_.join();
}

void MusicStream::decodeLoop() {
    std::vector<std::uint8_t> samples;
    bool gotSound = false;
    while (!stop_.load()) {
        double unused = 0;
        samples.clear();
        auto item = decoder_->next(nullptr, unused, samples);
        if (item == MediaDecoder::Item::Audio) {
            gotSound = true;
            if (!queue_.pushAll(samples.data(), samples.size(), [this] { return stop_.load(); }))
                break;
            continue;
        }
        if (item == MediaDecoder::Item::Error)
            base::logf("MusicStream: %s\n", decoder_->error().c_str());
        // A file that gave no sound at all would loop without end.
        if (item != MediaDecoder::Item::End || !loop_ || !gotSound)
            break;
        std::string error;
        // Looping reopens the file by path, so a file that has disappeared meanwhile ends the
        // music here.
        decoder_ = MediaDecoder::openSound(path_, target_, error);
        if (!decoder_) {
            base::logf("MusicStream: %s\n", error.c_str());
            break;
        }
        // Each pass must give sound again to earn another one.
        gotSound = false;
    }
    // Set on every way out of the loop, after the last push, so finished() cannot report true
    // while samples are still to come.
    decodedAll_.store(true);
}

}  // namespace engine
