// The registry's picture decoder: JPEG (baseline and progressive) and PNG (every bit
// depth, palette, grey, alpha, interlaced) files into 8-bit RGBA through stb_image, built
// into the engine for these two formats only, with the file's header checked before the
// decoder sees it.
#include "resources/TextureInternal.h"
#include "resources/TextureManager.h"

#include "base/FileHelpers.h"
#include "base/Log.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <cstring>
#include <fstream>
#include <iterator>

namespace democore {

namespace texture_detail {

namespace {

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

// The whole file, or false when it cannot be read as a regular file.
bool readWhole(const std::string& path, std::vector<unsigned char>& bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

} // namespace

// The file is read whole and decoded from memory; only files that start as a PNG or a
// JPEG reach the decoder, whatever their name says. Rows come out in the file's own
// order (top first).
std::unique_ptr<Image> decode(const std::string& path, bool opaque, std::vector<std::string>* messages,
                              const std::filesystem::path& root) {
    auto logMessage = [messages](const std::string& text) {
        if (messages)
            messages->push_back(text);
        else
            democore::logMessage(text);
    };

    const std::string real = resolvePath(root.empty() ? path : (root / path).string());
    // A file that declares a huge picture is refused before the decoder sees it.
    uint32_t declaredWidth = 0, declaredHeight = 0, components = 0;
    const auto maxSide = static_cast<uint32_t>(kMaxImageSide);
    const bool declared = pictureSize(real, declaredWidth, declaredHeight, components);
    if (declared && (declaredWidth > maxSide || declaredHeight > maxSide)) {
        logMessage("loading image " + path + " failed!");
        return nullptr;
    }
    // A four-component JPEG holds CMYK (or YCCK) ink values: decoded as if they were RGB
    // the colours would come out wrong without a word.
    if (declared && components == 4) {
        logMessage("loading image " + path + " failed! CMYK pictures are not supported, save it as RGB");
        return nullptr;
    }

    std::vector<unsigned char> bytes;
    std::unique_ptr<Image> image;
    const bool pictureFile = readWhole(real, bytes) && bytes.size() >= 8 &&
                             ((bytes[0] == 0x89 && std::memcmp(bytes.data() + 1, "PNG\r\n\x1a\n", 7) == 0) ||
                              (bytes[0] == 0xFF && bytes[1] == 0xD8));
    if (pictureFile && bytes.size() <= static_cast<size_t>(INT32_MAX)) {
        int width = 0, height = 0, channels = 0;
        stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                                &channels, 4);
        if (pixels && width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide) {
            image = std::make_unique<Image>();
            image->width = width;
            image->height = height;
            const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
            image->pixels.assign(pixels, pixels + size);
            // Sources without alpha arrive with alpha 255; only one that may carry alpha
            // needs the extra pass.
            if (opaque && channels != 1 && channels != 3) {
                for (size_t i = 3; i < image->pixels.size(); i += 4)
                    image->pixels[i] = 255;
            }
        }
        stbi_image_free(pixels);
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
