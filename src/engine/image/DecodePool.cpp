/*
 * Decodes pictures on worker threads, or on the asking thread when no worker has begun. A job goes
 * from submit into the queue, and work or take claims it by setting started under the mutex, so it
 * is not run twice. run decodes without the lock, then stores the result and finished together,
 * and finished_ wakes whoever waits in take.
 */
#include "engine/image/DecodePool.h"

#include <algorithm>
#include <utility>

namespace engine {

class DecodePool::Job {
public:
    explicit Job(Decode d) : decode(std::move(d)) {}
    Decode decode;
    DecodedImage result;
    bool started = false, finished = false;
};

unsigned DecodePool::defaultThreads() {
    // A few, leaving a core to the main thread.
    const unsigned cores = std::thread::hardware_concurrency();
    // Eight cores give 7, clamped to 4; two give 1, and so does an unknown count, reported as 0.
    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u);
}

DecodePool::DecodePool(unsigned threads) : maxThreads_(std::max(threads, 1u)) {}

// A worker finishes the decode it is in, while jobs still queued are dropped unrun. The joins come
// before the mutex and queue go away.
DecodePool::~DecodePool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

std::shared_ptr<DecodePool::Job> DecodePool::submit(Decode decode) {
    auto job = std::make_shared<Job>(std::move(decode));
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(job);
        if (threads_.size() < maxThreads_) threads_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
    return job;
}

bool DecodePool::done(const Job& job) const {
    std::lock_guard lock(mutex_);
    return job.finished;
}

void DecodePool::run(Job& job) {
    DecodedImage result = job.decode ? job.decode() : DecodedImage{};
    std::lock_guard lock(mutex_);
    job.result = std::move(result);
    job.decode = nullptr;
    job.finished = true;
}

void DecodePool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        std::shared_ptr<Job> job = std::move(queue_.front());
        queue_.pop_front();
        job->started = true;
        lock.unlock();
        run(*job);
        // Wakes all, since waiters for different jobs share this condition.
        finished_.notify_all();
        lock.lock();
    }
}

DecodedImage DecodePool::take(Job& job) {
    std::unique_lock lock(mutex_);
    if (!job.started) {
        job.started = true;
        // Out of the queue, so that no worker picks up a job this thread has claimed.
        std::erase_if(queue_, [&job](const auto& queued) { return queued.get() == &job; });
        lock.unlock();
        run(job);
        lock.lock();
    }
    finished_.wait(lock, [&job] { return job.finished; });
    return std::move(job.result);
}

}  // namespace engine
