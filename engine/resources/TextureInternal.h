#pragma once
// What the texture registry's files share behind TextureManager.h: the picture decoder
// (TextureDecode.cpp) and the worker that decodes a folder's pictures at start-up
// (TexturePrefetch.cpp), both used by the loading of pictures (TextureLoading.cpp).
// Not for the engine's other code.

#include "resources/Image.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace democore::texture_detail {

// Decodes the picture at `path` into 8-bit RGBA rows, top row first, or null with
// "loading image <path> failed!" logged. `opaque`: every alpha byte 255, whatever the
// file carries (JPEG pictures). `messages`: where the log lines of the decode go when
// the caller writes them later itself (the worker); null writes them at once. `root`:
// the folder a relative `path` is read from when it is not the working directory (the
// log names `path` as given).
std::unique_ptr<Image> decode(const std::string& path, bool opaque, std::vector<std::string>* messages = nullptr,
                              const std::filesystem::path& root = {});
// Whether a lower-case file name is a picture loadImages decodes (.jpg, .jpeg, .png);
// `jpeg` tells which decoder it takes.
bool isPictureName(const std::string& name, bool& jpeg);

// Pictures of one folder decoded by one worker thread ahead of loadImages, in its order.
struct Prefetch {
    struct Decoded {
        std::unique_ptr<Image> image;
        std::vector<std::string> messages; // written when loadImages takes the picture
        std::filesystem::file_time_type modified;
        bool hasTime = false;
    };
    std::string directory;
    std::filesystem::path root; // the working directory when it started
    std::mutex lock;
    std::condition_variable changed;
    std::map<std::string, Decoded> done; // by path
    bool finished = false;
    std::atomic<bool> stop{false};
    std::thread worker;

    // Stops the worker and waits for it.
    ~Prefetch();
    // The worker's loop: decodes every picture of the folder in listing order.
    void run();
    // The worker's picture at `path`, waiting for it while the worker may still bring it.
    bool take(const std::string& path, Decoded& out);
};

// The prefetch waiting for loadImages, handed over when it decodes `directory` from
// the current working directory; null otherwise. Either way none waits any more: one
// of another folder or working directory is stopped here.
std::unique_ptr<Prefetch> takePrefetch(const std::string& directory);

} // namespace democore::texture_detail
