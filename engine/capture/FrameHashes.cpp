/*
 * Writes the hash list under a temporary name and moves it into place on commit. The calls go
 * open, then add for each frame, then commit; a non-empty partial_ means the destructor still has
 * a file to remove.
 */
#include "capture/FrameHashes.h"

#include "capture/CaptureOptions.h"
#include "capture/Md5.h"
#include "base/SystemFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace democore {

FrameHashFile::~FrameHashFile() {
    if (file_) std::fclose(file_);
    if (!partial_.empty()) std::remove(partial_.c_str());
}

bool FrameHashFile::open(const std::string& path, std::string& error) {
    path_ = path;
    partial_ = partialOutputPath(path);
    file_ = std::fopen(partial_.c_str(), "w");
    if (!file_) {
        error = "cannot write " + partial_ + ": " + std::strerror(errno);
        // Nothing was created, so the destructor must find nothing to remove.
        partial_.clear();
        return false;
    }
    return true;
}

std::string FrameHashFile::line(int64_t frame, const std::string& md5) {
    return std::to_string(frame) + " " + md5 + "\n";
}

bool FrameHashFile::add(int64_t frame, const void* pixels, size_t size, std::string& error) {
    const std::string text = line(frame, md5Hex(pixels, size));
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        error = "cannot write " + partial_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool FrameHashFile::commit(std::string& error) {
    const bool closed = std::fclose(file_) == 0;
    // fclose releases the stream even when it fails, so the pointer is dropped before the result
    // is looked at.
    file_ = nullptr;
    // Buffered lines may reach the disk only at the close, so a full disk can first show here.
    if (!closed) {
        error = "cannot write " + partial_ + ": " + std::strerror(errno);
        return false;
    }
    if (!replaceFile(partial_, path_, error)) return false;
    partial_.clear();
    return true;
}

} // namespace democore
