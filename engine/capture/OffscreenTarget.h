#pragma once
// The picture a capture draws into instead of the window: a framebuffer object of the
// asked size (multisampled when asked), resolved into a plain one and read back as
// RGBA rows, bottom row first.

#include <cstdint>
#include <string>
#include <vector>

namespace democore {

class OffscreenTarget {
  public:
    OffscreenTarget() = default;
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // Needs a current GL context. False with the reason when the size or the sample
    // count is more than the driver offers, or the objects do not complete.
    bool create(int width, int height, int samples, std::string& error);
    // Makes it the drawing target, viewport over all of it.
    void bind();
    // Resolves the samples and reads the frame: width * height * 4 bytes.
    void read(std::vector<uint8_t>& pixels);
    void release();

    uint32_t framebuffer() const { return drawFramebuffer_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }

  private:
    int width_ = 0;
    int height_ = 0;
    int samples_ = 0;
    uint32_t drawFramebuffer_ = 0;
    uint32_t resolveFramebuffer_ = 0;
    uint32_t colour_ = 0;
    uint32_t depth_ = 0;
    uint32_t resolveColour_ = 0;
};

} // namespace democore
