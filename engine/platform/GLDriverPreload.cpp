#include "platform/GLDriverPreload.h"

#include <mutex>
#include <system_error>
#include <thread>

namespace democore {

namespace {

// Joined at the latest when the program ends (a std::thread still joinable at its
// destruction would end the process).
struct Worker {
    std::thread thread;
    ~Worker() {
        if (thread.joinable()) thread.join();
    }
};

std::mutex mutex;
Worker worker;
bool started = false;
std::string driverLoaded; // written by the worker, read after it was joined

} // namespace

void startGLDriverPreload() {
    std::lock_guard<std::mutex> lock(mutex);
    if (started) return;
    started = true;
    try {
        worker.thread = std::thread([] { driverLoaded = loadGLDriverEarly(); });
    } catch (const std::system_error&) {
        // No thread: the window loads everything itself, as without the worker.
    }
}

void finishGLDriverPreload() {
    std::lock_guard<std::mutex> lock(mutex);
    if (worker.thread.joinable()) worker.thread.join();
}

std::string preloadedGLDriver() {
    std::lock_guard<std::mutex> lock(mutex);
    return worker.thread.joinable() ? std::string() : driverLoaded;
}

} // namespace democore
