#pragma once
// File writes done on one worker thread in the order they were handed over, so that the frame does
// not wait for the disk. Each write's outcome comes back on the owner's thread at poll() or wait();
// whoever reads what the writes make waits for them first and never sees one half-done.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace base {

class BackgroundWriter {
public:
    // Runs on the worker; gives an error message, or nothing on success.
    using Work = std::function<std::optional<std::string>()>;
    // Runs on the owner's thread with the write's error, if any.
    using Done = std::function<void(const std::optional<std::string>& error)>;

    BackgroundWriter();
    // Finishes every write handed over; the failures whose Done never ran are logged.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // label names the write in the log when its failure is not handed over.
    void submit(std::string label, Work work, Done done);
    // Tidying up after the writes (removing what no reader looks at): it runs in order with them,
    // but wait() does not wait for it; a failure is logged at poll().
    void tidy(std::string label, Work work);
    // Runs the Done of every finished write, oldest first; returns how many.
    int poll();
    // Blocks until every write handed over has finished (tidying aside), then polls.
    void wait();
    // Blocks until nothing is queued or running, tidying included, then polls.
    void drain();
    // Whether any write is queued, running or finished with its Done not yet run.
    bool busy() const;

private:
    struct Job {
        std::string label;
        Work work;
        Done done;
        bool awaited = true;
        std::optional<std::string> error;
    };
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> queue_, finished_;
    int awaited_ = 0;  // writes queued or running that wait() waits for
    bool writing_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace base
