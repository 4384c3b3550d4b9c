#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace engine {

// Decoded sound between a decoding thread and the audio thread: a ring of whole sample frames.
class SoundQueue {
public:
    SoundQueue(std::size_t bytes, std::size_t frameBytes);

    // Keeps what fits and drops the rest, never waiting.
    void push(const std::uint8_t* data, std::size_t bytes);
    // Waits for room until everything is in or stopping() holds (checked whenever room is made and
    // after wake()); false when it stopped first.
    template <typename Stopping>
    bool pushAll(const std::uint8_t* data, std::size_t bytes, Stopping stopping);
    // Fills out with queued sound, silence past its end. Audio thread.
    void pull(std::uint8_t* out, std::size_t bytes);
    bool empty();
    // Wakes a waiting pushAll to check its stop condition.
    void wake();

private:
    std::size_t putLocked(const std::uint8_t* data, std::size_t bytes);

    std::mutex mutex_;
    std::condition_variable room_;
    std::vector<std::uint8_t> ring_;
    std::size_t frameBytes_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

template <typename Stopping>
bool SoundQueue::pushAll(const std::uint8_t* data, std::size_t bytes, Stopping stopping) {
    std::unique_lock lock(mutex_);
    while (bytes > 0) {
        room_.wait(lock, [&] { return stopping() || ring_.size() - size_ >= frameBytes_; });
        if (stopping())
            return false;
        std::size_t put = putLocked(data, bytes);
        data += put;
        bytes -= put;
    }
    return true;
}

}  // namespace engine
