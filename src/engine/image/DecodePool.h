#pragma once
// A few worker threads that read and decode pictures, for the texture cache's preloads. A job only
// reads and decodes; the textures are made by the caller on the main thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/image/Image.h"

namespace engine {

// A decoded picture, or why there is none; neither when there was nothing to read and nothing to say.
struct DecodedImage {
    std::optional<Image> image;
    std::string error;
};

class DecodePool {
public:
    // Runs on a worker, or on the thread that waits for it while it is still queued.
    using Decode = std::function<DecodedImage()>;
    class Job;

    // The threads start one a job up to this many, so a pool never asked for anything has none.
    static unsigned defaultThreads();
    explicit DecodePool(unsigned threads = defaultThreads());
    ~DecodePool();
    DecodePool(const DecodePool&) = delete;
    DecodePool& operator=(const DecodePool&) = delete;

    std::shared_ptr<Job> submit(Decode decode);
    bool done(const Job& job) const;
    // The job's outcome, once: waits for a worker that has it, and runs a job still queued on the
    // calling thread rather than waiting behind the others.
    DecodedImage take(Job& job);

private:
    void work();
    void run(Job& job);

    unsigned maxThreads_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

}  // namespace engine
