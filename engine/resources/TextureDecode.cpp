// The registry's picture decoder: JPEG and PNG files through DevIL into 8-bit RGBA, with
// the file's header checked before the decoder sees it.
#include "resources/TextureInternal.h"
#include "resources/TextureManager.h"

#include "base/FileHelpers.h"
#include "base/Log.h"

#include <IL/il.h>

#include <cstring>
#include <fstream>

namespace democore {

namespace texture_detail {

namespace {

// Decoded formats without an alpha channel.
bool opaqueFormat(ILint format) {
    return format == IL_RGB || format == IL_BGR || format == IL_LUMINANCE;
}

// Width and height from the header of a PNG or JPEG file, without decoding it, and
// the JPEG frame's component count (0 for a PNG). False when the header cannot be read;
// the decoder then judges the file itself.
bool pictureSize(const std::string& path, uint32_t& width, uint32_t& height, uint32_t& components) {
    std::ifstream file(path, std::ios::binary);
    auto byte = [&file]() { return static_cast<uint32_t>(file.get()); };
    auto word = [&byte]() {
        const uint32_t high = byte();
        return high << 8 | byte();
    };
    unsigned char start[24] = {};
    if (!file.read(reinterpret_cast<char*>(start), 2)) return false;
    if (start[0] == 0x89 && start[1] == 'P') {
        // PNG: signature, then the IHDR chunk with big-endian width and height.
        if (!file.read(reinterpret_cast<char*>(start) + 2, 22) || std::memcmp(start + 12, "IHDR", 4) != 0)
            return false;
        auto big = [&start](int at) {
            return uint32_t{start[at]} << 24 | uint32_t{start[at + 1]} << 16 | uint32_t{start[at + 2]} << 8 |
                   uint32_t{start[at + 3]};
        };
        width = big(16);
        height = big(20);
        components = 0;
        return true;
    }
    if (start[0] != 0xFF || start[1] != 0xD8) return false;
    // JPEG: walk the marker segments up to the first start-of-frame.
    while (file) {
        uint32_t marker = byte();
        if (marker != 0xFF) return false;
        while (marker == 0xFF)
            marker = byte();
        if (!file) return false;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue; // no length
        if (marker == 0xD9 || marker == 0xDA) return false;                 // no frame header
        const uint32_t length = word();
        if (!file || length < 2) return false;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            byte(); // sample precision
            height = word();
            width = word();
            components = byte();
            return static_cast<bool>(file);
        }
        file.seekg(length - 2, std::ios::cur);
    }
    return false;
}

// DevIL keeps one global state and is not thread-safe: every use of it, on the main
// thread or the start-up worker that decodes pictures early, holds this lock.
std::mutex& devilLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

} // namespace

// One DevIL image object per file. The library is initialised once per process; no
// origin conversion is enabled, so rows arrive in the file's own order (top first).
std::unique_ptr<Image> decode(const std::string& path, bool opaque, std::vector<std::string>* messages,
                              const std::filesystem::path& root) {
    auto logMessage = [messages](const std::string& text) {
        if (messages)
            messages->push_back(text);
        else
            democore::logMessage(text);
    };
    std::lock_guard<std::mutex> devil(devilLock());
    static const bool started = [] {
        ilInit();
        return true;
    }();
    (void)started;

    const std::string real = resolvePath(root.empty() ? path : (root / path).string());
    // DevIL sizes its buffers in 32 bits: a file that declares a huge picture would
    // overflow them while decoding, so it is refused before the decoder sees it.
    uint32_t declaredWidth = 0, declaredHeight = 0, components = 0;
    const auto maxSide = static_cast<uint32_t>(kMaxImageSide);
    const bool declared = pictureSize(real, declaredWidth, declaredHeight, components);
    if (declared && (declaredWidth > maxSide || declaredHeight > maxSide)) {
        logMessage("loading image " + path + " failed!");
        return nullptr;
    }
    // A four-component JPEG holds CMYK (or YCCK) ink values, which DevIL hands over as if
    // they were RGB: the colours would come out wrong without a word.
    if (declared && components == 4) {
        logMessage("loading image " + path + " failed! CMYK pictures are not supported, save it as RGB");
        return nullptr;
    }

    ILuint handle = 0;
    ilGenImages(1, &handle);
    ilBindImage(handle);
    std::unique_ptr<Image> image;
    if (ilLoadImage(real.c_str())) {
        const ILint width = ilGetInteger(IL_IMAGE_WIDTH);
        const ILint height = ilGetInteger(IL_IMAGE_HEIGHT);
        if (width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide) {
            image = std::make_unique<Image>();
            image->width = width;
            image->height = height;
            image->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
            const bool sourceOpaque = opaqueFormat(ilGetInteger(IL_IMAGE_FORMAT));
            // Converted in place first, the copy is a plain one into our buffer; converting
            // inside ilCopyPixels goes through two scratch buffers and takes twice as long.
            // Same bytes either way (RGB sources get alpha 255); should the conversion
            // fail, ilCopyPixels converts by itself.
            ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE);
            if (ilCopyPixels(0, 0, 0, static_cast<ILuint>(width), static_cast<ILuint>(height), 1, IL_RGBA,
                             IL_UNSIGNED_BYTE, image->pixels.data()) == 0) {
                image.reset();
            } else if (opaque && !sourceOpaque) {
                // Only a source that may carry alpha needs the extra pass.
                for (size_t i = 3; i < image->pixels.size(); i += 4)
                    image->pixels[i] = 255;
            }
        }
    }
    ilDeleteImages(1, &handle);
    // A failed load leaves its error queued; drain it so it cannot confuse later calls.
    while (ilGetError() != IL_NO_ERROR) {
    }
    if (!image) logMessage("loading image " + path + " failed!");
    return image;
}

bool isPictureName(const std::string& name, bool& jpeg) {
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    jpeg = extension == "jpg" || extension == "jpeg";
    return jpeg || extension == "png";
}

} // namespace texture_detail

std::unique_ptr<Image> TextureManager::loadJPG(const std::string& path) {
    return texture_detail::decode(path, true);
}

std::unique_ptr<Image> TextureManager::loadPNG(const std::string& path) {
    return texture_detail::decode(path, false);
}

} // namespace democore
