/*
 * Keeps sound bytes in a fixed ring under one mutex, with a read position and a fill size from
 * which the write position follows. Writers add whole frames; pull takes bytes out, pads with
 * silence and signals the room it made.
 */
#include "engine/media/SoundQueue.h"

#include <algorithm>
#include <cstring>

namespace engine {

SoundQueue::SoundQueue(std::size_t bytes, std::size_t frameBytes)
    : ring_(std::max(bytes - bytes % frameBytes, frameBytes)), frameBytes_(frameBytes) {}

std::size_t SoundQueue::putLocked(const std::uint8_t* data, std::size_t bytes) {
    std::size_t room = ring_.size() - size_;
    bytes = std::min(bytes, room - room % frameBytes_);
    std::size_t tail = (head_ + size_) % ring_.size();
    // A copy past the ring's end is split: in a ring of 8 with tail 6, 4 bytes go as 2 at the end
    // and 2 at the start.
    std::size_t first = std::min(bytes, ring_.size() - tail);
    std::memcpy(ring_.data() + tail, data, first);
    std::memcpy(ring_.data(), data + first, bytes - first);
    size_ += bytes;
    return bytes;
}

void SoundQueue::push(const std::uint8_t* data, std::size_t bytes) {
    std::lock_guard lock(mutex_);
    putLocked(data, bytes);
}

void SoundQueue::pull(std::uint8_t* out, std::size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        std::size_t n = std::min(bytes, size_);
        std::size_t first = std::min(n, ring_.size() - head_);
        std::memcpy(out, ring_.data() + head_, first);
        std::memcpy(out + first, ring_.data(), n - first);
        head_ = (head_ + n) % ring_.size();
        size_ -= n;
        std::memset(out + n, 0, bytes - n);
    }
    room_.notify_one();
}

bool SoundQueue::empty() {
    std::lock_guard lock(mutex_);
    return size_ == 0;
}

void SoundQueue::wake() {
    { std::lock_guard lock(mutex_); }
    room_.notify_all();
}

}  // namespace engine
