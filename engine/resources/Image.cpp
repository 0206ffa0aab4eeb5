/*
 * Makes zero-filled RGBA images, so each pixel starts as transparent black, and refuses a bad size
 * before allocating.
 */
#include "resources/Image.h"

#include "base/Log.h"

#include <string>

namespace democore {

std::unique_ptr<Image> createBlankImage(int32_t width, int32_t height) {
    if (width < 1 || height < 1 || width > kMaxBlankImageSide || height > kMaxBlankImageSide) {
        logMessage("createBlankImage - unusable image size " + std::to_string(width) + "x" +
                   std::to_string(height) + "!");
        return nullptr;
    }
    auto image = std::make_unique<Image>();
    image->width = width;
    image->height = height;
    // Widened before multiplying: the largest image, 8192 by 8192, takes 268435456 bytes.
    image->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
    return image;
}

} // namespace democore
