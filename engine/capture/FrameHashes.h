#pragma once
// The --frame-hashes file: one line per frame, "FRAME MD5", FRAME the frame's number in
// the production (so a segment's lines are the same lines of a whole capture) and MD5
// that of the raw RGBA bytes as they go to the encoder. Written under a hidden name
// beside the file and renamed when the capture has succeeded, like the video.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace democore {

class FrameHashFile {
  public:
    FrameHashFile() = default;
    ~FrameHashFile(); // removes the hidden file unless committed
    FrameHashFile(const FrameHashFile&) = delete;
    FrameHashFile& operator=(const FrameHashFile&) = delete;

    // False with the reason when the hidden file cannot be created.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    bool add(int64_t frame, const void* pixels, size_t size, std::string& error);
    // Closes the file and gives it its name.
    bool commit(std::string& error);

    static std::string line(int64_t frame, const std::string& md5);

  private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string partial_;
};

} // namespace democore
