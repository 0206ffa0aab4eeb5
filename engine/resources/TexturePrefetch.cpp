// The start-up worker: the pictures of a folder decoded on one thread ahead of the
// loadImages that takes them.
#include "resources/ImagePrefetch.h"
#include "resources/TextureInternal.h"

#include "base/FileHelpers.h"

namespace democore {

namespace texture_detail {

namespace {

// The one prefetch waiting for loadImages, if any. Never destroyed at exit: a worker
// still running then is left to the end of the process.
std::unique_ptr<Prefetch>& pendingPrefetch = *new std::unique_ptr<Prefetch>();

} // namespace

Prefetch::~Prefetch() {
    stop = true;
    // The join comes before any member is destroyed, since run() uses them all; it lasts until the
    // picture being decoded is done.
    if (worker.joinable()) worker.join();
}

void Prefetch::run() {
    std::vector<std::string> names;
    listDirectory((root / directory).string(), names, true);
    for (const std::string& name : names) {
        bool jpeg = false;
        if (stop) break;
        if (!isPictureName(name, jpeg)) continue;
        // The key must equal the string loadImages builds: "data/graphics/" and "a.png" give
        // "data/graphics/a.png", so the directory needs its trailing slash.
        const std::string path = directory + name;
        Decoded decoded;
        std::error_code error;
        // Read before the decode: a file saved meanwhile then shows a newer time to loadImages,
        // which decodes it again.
        decoded.modified = std::filesystem::last_write_time(resolvePath((root / path).string()), error);
        decoded.hasTime = !error;
        decoded.image = decode(path, jpeg, &decoded.messages, root);
        // Locked after the decode, so take() can fetch earlier pictures while this one is being
        // decoded.
        std::lock_guard<std::mutex> guard(lock);
        done[path] = std::move(decoded);
        changed.notify_all();
    }
    std::lock_guard<std::mutex> guard(lock);
    // Set after a stop as well; a take() for a path never decoded would otherwise wait forever.
    finished = true;
    changed.notify_all();
}

bool Prefetch::take(const std::string& path, Decoded& out) {
    std::unique_lock<std::mutex> guard(lock);
    // A failed decode also has an entry, with a null image and its messages, so it counts as
    // taken.
    changed.wait(guard, [&] { return finished || done.count(path) != 0; });
    auto it = done.find(path);
    if (it == done.end()) return false;
    out = std::move(it->second);
    done.erase(it);
    return true;
}

std::unique_ptr<Prefetch> takePrefetch(const std::string& directory) {
    // The move empties the pending slot, so a second call returns null.
    std::unique_ptr<Prefetch> early = std::move(pendingPrefetch);
    std::error_code error;
    if (early && (early->directory != directory || early->root != std::filesystem::current_path(error)))
        early.reset();
    return early;
}

} // namespace texture_detail

using texture_detail::pendingPrefetch;
using texture_detail::Prefetch;

void cancelImagePrefetch() {
    pendingPrefetch.reset();
}

void finishImagePrefetchForTests() {
    Prefetch* p = pendingPrefetch.get();
    if (p == nullptr) return;
    std::unique_lock<std::mutex> guard(p->lock);
    p->changed.wait(guard, [p] { return p->finished; });
}

void prefetchImages(const std::string& directory) {
    pendingPrefetch.reset();
    pendingPrefetch = std::make_unique<Prefetch>();
    pendingPrefetch->directory = directory;
    std::error_code error;
    pendingPrefetch->root = std::filesystem::current_path(error);
    if (error) {
        pendingPrefetch.reset();
        return;
    }
    // Started last, because run() reads directory and root without the lock. The raw pointer
    // survives takePrefetch, which moves the owner and not the object.
    pendingPrefetch->worker = std::thread([p = pendingPrefetch.get()] { p->run(); });
}

} // namespace democore
