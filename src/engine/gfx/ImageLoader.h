#pragma once
// Background picture loading: bytes are read and decoded on a worker thread, and the texture is made
// on the main thread when the frame loop calls pollCompleted().
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/image/Image.h"

namespace engine {

class Texture;

class ImageLoader {
public:
    // Runs on the worker; gives the file's bytes, or nothing when there are none.
    using Source = std::function<std::optional<std::vector<uint8_t>>()>;
    // Runs on the main thread with the texture, or null after a printed failure.
    using Done = std::function<void(std::shared_ptr<Texture>)>;

    ImageLoader();
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // label names the picture in messages.
    void load(std::string label, Source source, Done done);
    // A file asked for again while its first load is on its way is decoded once: every callback
    // gets that texture, in the order asked.
    void loadFile(const std::string& path, Done done);
    // Makes the textures of every decoded picture and runs their callbacks; returns how many.
    int pollCompleted();
    // Whether any picture is still queued or being decoded.
    bool busy() const;

private:
    struct Job {
        std::string label;
        Source source;
        Done done;
        std::string file;  // non-empty: a loadFile job, whose later callbacks wait in files_
        std::optional<Image> image;
        std::string error;
    };
    void enqueue(Job job);
    void work();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_, finished_;
    std::map<std::string, std::vector<Done>> files_;  // main thread only: files on their way
    int decoding_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

// Reads a whole file, or nothing.
std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path);

}  // namespace engine
