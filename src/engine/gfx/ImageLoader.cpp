/*
 * Hands each picture from the calling thread to one worker and back through two queues under one
 * mutex. The worker reads and decodes; pollCompleted then makes the textures and runs the
 * callbacks on its caller's thread. Repeated file requests wait in files_ until the first one's
 * job is delivered.
 */
#include "engine/gfx/ImageLoader.h"

#include "base/Log.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include "engine/gfx/Texture.h"

namespace engine {

std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Only a file that cannot be opened gives nothing; an empty one gives an empty vector.
    if (!in) return std::nullopt;
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

ImageLoader::ImageLoader() : worker_([this] { work(); }) {}

ImageLoader::~ImageLoader() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep. Queued jobs are dropped, but join waits for a decode under way.
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void ImageLoader::enqueue(Job job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ImageLoader::load(std::string label, Source source, Done done) {
    enqueue({std::move(label), std::move(source), std::move(done), {}, std::nullopt, {}});
}

void ImageLoader::loadFile(const std::string& path, Done done) {
    if (auto it = files_.find(path); it != files_.end()) {
        it->second.push_back(std::move(done));
        return;
    }
    // An empty entry marks the path as on its way; the first callback travels in the job itself.
    files_[path];
    enqueue({path, [path] { return readFileBytes(path); }, std::move(done), path, std::nullopt, {}});
}

void ImageLoader::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        // Counted while the job is in neither queue, so busy stays true.
        ++decoding_;
        // Reading and decoding run unlocked, so callers can queue more pictures meanwhile.
        lock.unlock();
        auto bytes = job.source ? job.source() : std::nullopt;
        if (!bytes) job.error = "cannot read the file";
        else job.image = decodeImage(*bytes, job.error);
        lock.lock();
        --decoding_;
        finished_.push_back(std::move(job));
    }
}

int ImageLoader::pollCompleted() {
    std::deque<Job> done;
    {
        std::lock_guard lock(mutex_);
        if (finished_.empty()) return 0;
        done.swap(finished_);
    }
    for (auto& job : done) {
        std::shared_ptr<Texture> tex;
        if (job.image) tex = Texture::fromImage(std::move(*job.image));
        else base::logf("picture %s cannot be loaded: %s\n", job.label.c_str(), job.error.c_str());
        std::vector<Done> later;
        if (!job.file.empty()) {
            if (auto it = files_.find(job.file); it != files_.end()) {
                // Taken out before any callback runs, so a callback that asks for the same file
                // starts a new load.
                later = std::move(it->second);
                files_.erase(it);
            }
        }
        if (job.done) job.done(tex);
        for (auto& d : later)
            if (d) d(tex);
    }
    return static_cast<int>(done.size());
}

bool ImageLoader::busy() const {
    std::lock_guard lock(mutex_);
    return !queue_.empty() || !finished_.empty() || decoding_ > 0;
}

}  // namespace engine
