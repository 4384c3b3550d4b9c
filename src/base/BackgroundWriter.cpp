/*
 * Runs handed-over jobs one at a time on a worker thread. A job goes from queue_ through the
 * worker to finished_, and its Done runs later in whichever thread calls poll(), wait() or
 * drain(). One mutex guards both queues, the counter and the flags.
 */
#include "base/BackgroundWriter.h"

#include "base/Log.h"

namespace base {

BackgroundWriter::BackgroundWriter() : worker_([this] { run(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // After the join no other thread touches finished_, so it is read without the lock. Done
    // callbacks are not run here.
    worker_.join();
    for (const Job& job : finished_)
        if (job.error) logf("%s: %s\n", job.label.c_str(), job.error->c_str());
}

void BackgroundWriter::submit(std::string label, Work work, Done done) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(label), std::move(work), std::move(done), true, std::nullopt});
        ++awaited_;
    }
    wake_.notify_one();
}

void BackgroundWriter::tidy(std::string label, Work work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(label), std::move(work), nullptr, false, std::nullopt});
    }
    wake_.notify_one();
}

void BackgroundWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Stopping still finishes what was handed over: a save asked for is a save made.
        if (queue_.empty()) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        // The work runs unlocked, so submit() and poll() do not wait for the disk.
        lock.unlock();
        try {
            job.error = job.work ? job.work() : std::nullopt;
        } catch (const std::exception& e) {
            job.error = std::string("the write failed: ") + e.what();
        }
        lock.lock();
        writing_ = false;
        if (job.awaited) --awaited_;
        finished_.push_back(std::move(job));
        // Tidying jobs signal as well, because drain() sleeps on the same condition and needs a
        // wake-up after the last of them.
        if (awaited_ == 0) idle_.notify_all();
    }
}

int BackgroundWriter::poll() {
    // Swapped out under the lock and run outside it, so a Done may submit another write without
    // deadlock.
    std::deque<Job> done;
    {
        std::lock_guard lock(mutex_);
        done.swap(finished_);
    }
    for (const Job& job : done) {
        if (job.done) job.done(job.error);
        else if (job.error) logf("%s: %s\n", job.label.c_str(), job.error->c_str());
    }
    return static_cast<int>(done.size());
}

void BackgroundWriter::wait() {
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return awaited_ == 0; });
    }
    poll();
}

void BackgroundWriter::drain() {
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
    }
    poll();
}

bool BackgroundWriter::busy() const {
    std::lock_guard lock(mutex_);
    return !queue_.empty() || writing_ || !finished_.empty();
}

}  // namespace base
