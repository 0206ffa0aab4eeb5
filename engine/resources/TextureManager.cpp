#include "resources/TextureManager.h"

#include "base/EngineServices.h"
#include "base/FileHelpers.h"
#include "base/Log.h"
#include "resources/FBOManager.h"
#include "resources/ImagePrefetch.h"
#include "resources/RenderStatistics.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <IL/il.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace democore {

namespace {

// Square sizes that become a single-level texture when no mipmaps are asked for.
bool singleLevelSize(const Image& image) {
    if (image.width != image.height) return false;
    switch (image.width) {
    case 32:
    case 64:
    case 128:
    case 256:
    case 512:
    case 1024:
        return true;
    default:
        return false;
    }
}

// A picture of zeros (a render target not drawn into yet) whose sides are powers of two
// no larger than GLU ever keeps as they are.
bool blankPowerOfTwo(const Image& image) {
    const auto powerOfTwo = [](int32_t side) { return side > 0 && side <= 8192 && (side & (side - 1)) == 0; };
    if (!powerOfTwo(image.width) || !powerOfTwo(image.height) || !image.hasPixels()) return false;
    return std::all_of(image.pixels.begin(), image.pixels.end(), [](uint8_t byte) { return byte == 0; });
}

// Whether the driver takes the image at its full size (GLU shrinks a larger one).
bool fitsTextureSize(const Image& image) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return image.width <= largest && image.height <= largest;
}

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

// One DevIL image object per file. The library is initialised once per process; no
// origin conversion is enabled, so rows arrive in the file's own order (top first).
// `opaque`: every alpha byte 255, whatever the file carries (JPEG pictures).
// DevIL keeps one global state and is not thread-safe: every use of it, on the main
// thread or the start-up worker that decodes pictures early, holds this lock.
std::mutex& devilLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

// `messages`: where the log lines of the decode go when the caller writes them later
// itself (the worker); null writes them at once. `root`: the folder a relative `path` is
// read from when it is not the working directory (the log names `path` as given).
std::unique_ptr<Image> decode(const std::string& path, bool opaque, std::vector<std::string>* messages = nullptr,
                              const std::filesystem::path& root = {}) {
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

    ~Prefetch() {
        stop = true;
        if (worker.joinable()) worker.join();
    }
    void run() {
        std::vector<std::string> names;
        listDirectory((root / directory).string(), names, true);
        for (const std::string& name : names) {
            bool jpeg = false;
            if (stop) break;
            if (!isPictureName(name, jpeg)) continue;
            const std::string path = directory + name;
            Decoded decoded;
            std::error_code error;
            decoded.modified = std::filesystem::last_write_time(resolvePath((root / path).string()), error);
            decoded.hasTime = !error;
            decoded.image = decode(path, jpeg, &decoded.messages, root);
            std::lock_guard<std::mutex> guard(lock);
            done[path] = std::move(decoded);
            changed.notify_all();
        }
        std::lock_guard<std::mutex> guard(lock);
        finished = true;
        changed.notify_all();
    }
    // The worker's picture at `path`, waiting for it while the worker may still bring it.
    bool take(const std::string& path, Decoded& out) {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return finished || done.count(path) != 0; });
        auto it = done.find(path);
        if (it == done.end()) return false;
        out = std::move(it->second);
        done.erase(it);
        return true;
    }
};

// The one prefetch waiting for loadImages, if any. Never destroyed at exit: a worker
// still running then is left to the end of the process.
std::unique_ptr<Prefetch>& pendingPrefetch = *new std::unique_ptr<Prefetch>();

} // namespace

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
    pendingPrefetch->worker = std::thread([p = pendingPrefetch.get()] { p->run(); });
}

TextureManager& TextureManager::instance() {
    static TextureManager* manager = new TextureManager();
    return *manager;
}

TextureManager::TextureManager() {
    boundNames_.fill(kNoTexture);
}

TextureManager::~TextureManager() = default;

void TextureManager::init() {
    logMessage("starting up FBO manager");
    fbo_ = std::make_unique<FBOManager>();
    fbo_->init();
    boundNames_.fill(kNoTexture);
}

std::unique_ptr<Image> TextureManager::loadJPG(const std::string& path) {
    return decode(path, true);
}

std::unique_ptr<Image> TextureManager::loadPNG(const std::string& path) {
    return decode(path, false);
}

void TextureManager::loadImages(const std::string& directory) {
    EngineServices& system = engineServices();
    std::vector<std::string> names;
    listDirectory(directory, names, true);
    // Pictures decoded early for this folder are taken as they come, with their log
    // lines written here, in the order a decode here would have written them.
    std::unique_ptr<Prefetch> early = std::move(pendingPrefetch);
    {
        std::error_code error;
        if (early && (early->directory != directory || early->root != std::filesystem::current_path(error)))
            early.reset();
    }
    // One step for decoding and one for uploading each file.
    system.addLoadingTotal(2 * static_cast<int32_t>(names.size()));
    for (const std::string& name : names) {
        const std::string path = directory + name;
        bool jpeg = false;
        if (isPictureName(name, jpeg)) {
            Prefetch::Decoded decoded;
            bool taken = early && early->take(path, decoded);
            if (taken) {
                // A file saved since the worker looked at it (while the dialog was open) is
                // decoded again here.
                std::error_code error;
                const auto now = std::filesystem::last_write_time(resolvePath(path), error);
                taken = decoded.hasTime && !error && now == decoded.modified;
            }
            if (taken) {
                for (const std::string& line : decoded.messages)
                    logMessage(line);
            } else {
                std::error_code error;
                decoded.modified = std::filesystem::last_write_time(resolvePath(path), error);
                decoded.hasTime = !error;
                decoded.image = jpeg ? loadJPG(path) : loadPNG(path);
            }
            if (decoded.image) {
                const Image& image = *decoded.image;
                setImage(name, std::move(decoded.image));
                uploadEarly(name, image);
            }
            if (decoded.hasTime) loadedTimes_[path] = decoded.modified;
            system.advanceLoading(1);
        } else {
            logMessage("non-image file " + name + " found in graphics directory!");
        }
        system.drawLoadingBar();
    }
}

void TextureManager::markReplaced(const std::string& name) {
    auto early = uploadedEarly_.find(name);
    if (early != uploadedEarly_.end()) early->second = nullptr;
}

void TextureManager::uploadEarly(const std::string& name, const Image& image) {
    // Only before the first uploadTextures: that is the call that makes the textures.
    if (uploaded_) return;
    auto settings = settings_.find(name);
    const TextureSettings chosen = settings == settings_.end() ? TextureSettings{} : settings->second;
    const uint64_t size = static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height) * 4u;
    if (!chosen.upload || image.width <= 0 || image.height <= 0 || image.pixels.size() != size) return;
    Texture& texture = textures_[name];
    if (texture.glName != Texture::kNoName) glDeleteTextures(1, &texture.glName);
    createTexture(image, chosen, texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    uploadedEarly_[name] = &image;
}

bool TextureManager::reloadImage(const std::string& fileName, const std::string& directory) {
    const std::string name = toLowerAscii(fileName);
    const std::string extension = name.size() >= 3 ? name.substr(name.size() - 3) : std::string();
    if (extension != "jpg" && extension != "png") return false;
    const std::string path = directory + name;
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(resolvePath(path), error);
    std::unique_ptr<Image> image = extension == "jpg" ? loadJPG(path) : loadPNG(path);
    if (!image) return false;
    markReplaced(name);
    if (!error) loadedTimes_[path] = modified;

    auto settings = settings_.find(name);
    if (settings == settings_.end()) settings = settings_.emplace(name, TextureSettings{}).first;
    const uint64_t size = static_cast<uint64_t>(image->width) * static_cast<uint64_t>(image->height) * 4u;
    if (settings->second.upload && image->width > 0 && image->height > 0 && image->pixels.size() == size) {
        Texture& texture = textures_[name];
        const bool used = texture.used;
        if (texture.glName != Texture::kNoName) glDeleteTextures(1, &texture.glName);
        createTexture(*image, settings->second, texture);
        texture.used = used;
        glBindTexture(GL_TEXTURE_2D, 0);
        // Deleting the old texture unbound it from every unit.
        for (std::string& bound : boundNames_)
            if (bound == name) bound = kNoTexture;
    }
    if (!settings->second.retain) image->releasePixels();
    // Effects may hold the image's address: the record stays, its contents change.
    auto existing = images_.find(name);
    if (existing != images_.end() && existing->second)
        *existing->second = std::move(*image);
    else
        images_[name] = std::move(image);
    return true;
}

int TextureManager::reloadChangedImages(const std::string& directory) {
    std::vector<std::string> names;
    listDirectory(directory, names, true);
    int count = 0;
    for (const std::string& name : names) {
        const std::string path = directory + name;
        std::error_code error;
        const auto modified = std::filesystem::last_write_time(resolvePath(path), error);
        if (error) continue;
        const auto known = loadedTimes_.find(path);
        if (known != loadedTimes_.end() && known->second == modified) continue;
        if (!reloadImage(name, directory)) continue;
        logMessage("reloaded " + path);
        ++count;
    }
    return count;
}

void TextureManager::createTexture(const Image& image, const TextureSettings& settings, Texture& texture) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows go to GL unchanged and tightly packed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const bool mipmapped = settings.mipmap || !singleLevelSize(image);
    if (!mipmapped) {
        const GLint filter = settings.filter ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexImage2D(GL_TEXTURE_2D, 0, 4, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.hasPixels() ? image.pixels.data() : nullptr);
    } else if (blankPowerOfTwo(image) && fitsTextureSize(image)) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        // The chain gluBuild2DMipmaps would make of a blank picture whose sides are powers
        // of two: every level black and clear, each side halved down to 1. GLU filtering
        // zeros level by level costs a tenth of a second for a 2048 render target.
        for (int level = 0, w = image.width, h = image.height;; ++level) {
            glTexImage2D(GL_TEXTURE_2D, level, 4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
            if (w == 1 && h == 1) break;
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
        }
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        gluBuild2DMipmaps(GL_TEXTURE_2D, 4, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                          image.pixels.data());
    }
    texture.settings = settings;
    texture.glName = name;
    texture.mipmapped = mipmapped;
    texture.renderedInto = false;
    texture.used = false;
}

void TextureManager::uploadTextures() {
    logMessage("uploading textures to OpenGL");
    setTextureSettings(kNoTexture, TextureSettings{});
    glEnable(GL_TEXTURE_2D);
    EngineServices& system = engineServices();
    int count = 0;
    uint64_t bytes = 0;
    for (auto& [name, image] : images_) {
        auto settings = settings_.find(name);
        if (settings == settings_.end()) settings = settings_.emplace(name, TextureSettings{}).first;
        // An incomplete render-target definition leaves a 0 x 0 image; a second upload
        // finds released pixels. Neither can become a texture.
        const bool uploadable = image->width > 0 && image->height > 0 && image->hasPixels();
        const uint64_t size = static_cast<uint64_t>(image->width) * static_cast<uint64_t>(image->height) * 4u;
        if (settings->second.upload && uploadable && image->pixels.size() != size) {
            // GL would read width x height x 4 bytes whatever the array holds.
            logMessage("TextureManager::uploadTextures - image " + name + " holds " +
                       std::to_string(image->pixels.size()) + " bytes instead of " + std::to_string(size) +
                       ", not uploaded");
        } else if (settings->second.upload && uploadable) {
            Texture& texture = textures_[name];
            const auto early = uploadedEarly_.find(name);
            if (early != uploadedEarly_.end() && early->second == image.get() &&
                texture.glName != Texture::kNoName && texture.settings == settings->second) {
                // Made from these pixels with these settings while the pictures loaded.
                ++count;
                bytes += size;
                if (!settings->second.retain) image->releasePixels();
                system.advanceLoading(1);
                system.drawLoadingBar();
                continue;
            }
            // A retained image uploaded again replaces its texture object.
            if (texture.glName != Texture::kNoName) glDeleteTextures(1, &texture.glName);
            createTexture(*image, settings->second, texture);
            uploadedEarly_.erase(name);
            ++count;
            bytes += size;
        }
        if (uploadedEarly_.count(name) != 0) {
            // Made while the pictures loaded, and not to be a texture now (the setting
            // says not to upload, or the image that replaced the picture cannot be one).
            auto texture = textures_.find(name);
            if (texture != textures_.end()) {
                if (texture->second.glName != Texture::kNoName) glDeleteTextures(1, &texture->second.glName);
                textures_.erase(texture);
            }
        }
        if (!settings->second.retain) image->releasePixels();
        system.advanceLoading(1);
        system.drawLoadingBar();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    uploadedEarly_.clear();
    uploaded_ = true;
    logMessage("uploaded " + std::to_string(count) +
               " textures, total video memory usage: " + std::to_string(bytes / 1000) + "k");
}

void TextureManager::bindTexture(const std::string& name, uint32_t unit) {
    const int64_t index = static_cast<int64_t>(unit) - static_cast<int64_t>(GL_TEXTURE0);
    if (index < 0 || index >= kTextureUnits) {
        logMessage("trying to bind texture " + name + " to an invalid texture unit << " +
                   std::to_string(index) + "!");
        return;
    }
    auto it = textures_.find(name);
    if (it == textures_.end()) {
        logMessage("trying to bind texture " + name + " that does not exist!");
        return;
    }
    Texture& texture = it->second;
    glActiveTexture(unit);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture.glName);
    // resetTextureUnits leaves linear filtering and repeat on whatever was bound; give
    // the texture back the parameters it was created with (GL skips unchanged values).
    // Rendering fills level 0 only, so a mipmapped render target samples that level:
    // its smaller levels still hold the blank picture it was created with.
    const GLint filter = texture.settings.filter ? GL_LINEAR : GL_NEAREST;
    GLint minFilter = filter;
    if (texture.mipmapped) minFilter = texture.renderedInto ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture.mipmapped ? GL_LINEAR : filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    texture.used = true;
    boundNames_[static_cast<size_t>(index)] = name;
    renderStatistics().texturesBound += 1;
}

void TextureManager::resetTextureUnits() {
    for (int i = kTextureUnits - 1; i >= 0; --i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glDisable(GL_TEXTURE_2D);
    }
}

const std::string& TextureManager::boundName(int index) const {
    static const std::string none = kNoTexture;
    return index >= 0 && index < kTextureUnits ? boundNames_[static_cast<size_t>(index)] : none;
}

Image* TextureManager::getImage(const std::string& name) const {
    auto it = images_.find(name);
    return it == images_.end() ? nullptr : it->second.get();
}

void TextureManager::setImage(const std::string& name, std::unique_ptr<Image> image) {
    if (!image) return;
    markReplaced(name);
    images_[name] = std::move(image);
}

const Texture* TextureManager::getTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : &it->second;
}

void TextureManager::setTextureSettings(const std::string& name, const TextureSettings& settings) {
    settings_[name] = settings;
}

const TextureSettings* TextureManager::getTextureSettings(const std::string& name) const {
    auto it = settings_.find(name);
    return it == settings_.end() ? nullptr : &it->second;
}

void TextureManager::bindTextureFBO(const std::string& name) {
    const Image* image = getImage(name);
    if (!image) {
        logMessage("TextureManager::bindTextureFBO - can't find image " + name);
        return;
    }
    auto texture = textures_.find(name);
    if (texture == textures_.end()) {
        logMessage("TextureManager::bindTextureFBO - can't find texture " + name);
        return;
    }
    if (!fbo_ || image->width != image->height || !FBOManager::hasSize(image->width)) {
        logMessage("Trying to bind texture " + name + " to a FBO but there is no suitable FBO available!");
        return;
    }
    if (fbo_->bindTextureFBO(image->width, texture->second.glName)) texture->second.renderedInto = true;
}

void TextureManager::resizeRenderTarget(const std::string& name, int32_t width, int32_t height) {
    Image* image = getImage(name);
    if (!image) return;
    std::unique_ptr<Image> blank = createBlankImage(width, height);
    if (!blank) return;
    *image = std::move(*blank);
    markReplaced(name);
    if (!uploaded_) return; // uploaded with the others, at the new size
    auto texture = textures_.find(name);
    bool retain = false;
    if (texture != textures_.end() && texture->second.glName != Texture::kNoName) {
        Texture& made = texture->second;
        const TextureSettings settings = made.settings;
        const bool used = made.used;
        // The texture bound to the active unit stays bound: only this one is replaced.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        const GLuint old = made.glName;
        glDeleteTextures(1, &old);
        createTexture(*image, settings, made);
        made.used = used;
        glBindTexture(GL_TEXTURE_2D,
                      static_cast<GLuint>(bound) == old ? made.glName : static_cast<GLuint>(bound));
        retain = settings.retain;
    } else {
        const auto settings = settings_.find(name);
        retain = settings != settings_.end() && settings->second.retain;
    }
    if (!retain) image->releasePixels();
}

void TextureManager::bindDepthTextureFBO() {
    if (fbo_) fbo_->bindDepthTextureFBO1024();
}

void TextureManager::unbindFBO() {
    if (fbo_) fbo_->unbindFBO();
}

void TextureManager::dumpUnusedImages() {
    logMessage("");
    logMessage("TextureManager::dumpUnusedImages()");
    logMessage("-------------------");
    for (const auto& [name, texture] : textures_)
        if (!texture.used) logMessage("  unused texture: " + name);
    logMessage("");
}

void TextureManager::clear() {
    pendingPrefetch.reset();
    images_.clear();
    settings_.clear();
    textures_.clear();
    loadedTimes_.clear();
    uploadedEarly_.clear();
    boundNames_.fill(kNoTexture);
    fbo_.reset();
    uploaded_ = false;
}

} // namespace democore
