#include "platform/GLDriverPreload.h"

#include "platform/WideText.h"

#include <mutex>
#include <system_error>
#include <thread>

namespace democore {

namespace {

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

// opengl32.dll, the system's GL library; the vendor's driver (its ICD) loads only with the
// first context, for the window's pixel format, so the library is what can be had early.
void preload() {
    wchar_t path[MAX_PATH];
    const HMODULE gl = LoadLibraryW(L"opengl32.dll");
    if (gl == nullptr) return;
    const DWORD n = GetModuleFileNameW(gl, path, MAX_PATH);
    driverLoaded = n > 0 && n < MAX_PATH ? forwardSlashed(narrow(std::wstring(path, n))) : "opengl32.dll";
}

} // namespace

void startGLDriverPreload() {
    std::lock_guard<std::mutex> lock(mutex);
    if (started) return;
    started = true;
    try {
        worker.thread = std::thread(preload);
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
