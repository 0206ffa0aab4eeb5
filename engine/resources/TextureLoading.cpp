// The registry's pictures from disk: every picture of the folder at start-up (taking
// those the prefetch worker decoded), and single pictures again when their files change.
#include "resources/TextureInternal.h"
#include "resources/TextureManager.h"

#include "base/EngineServices.h"
#include "base/FileHelpers.h"
#include "base/Log.h"

#include <GL/glew.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace democore {

using namespace texture_detail;

namespace {
// The listing leaves directories out; one named like a picture stands where a picture
// should be, and is named like every picture that fails.
void reportFoldersNamedLikePictures(const std::string& directory) {
    std::vector<std::string> folders;
    std::error_code listError;
    for (std::filesystem::directory_iterator it(resolvePath(directory), listError), end; !listError && it != end;
         it.increment(listError)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        bool jpeg = false;
        if (!name.empty() && name[0] != '.' && isPictureName(toLowerAscii(name), jpeg) && it->is_directory(typeError))
            folders.push_back(name);
    }
    std::sort(folders.begin(), folders.end());
    for (const std::string& name : folders)
        logMessage("loading image " + directory + name + " failed! it is a directory");
}
} // namespace

void TextureManager::loadImages(const std::string& directory) {
    EngineServices& system = engineServices();
    std::vector<std::string> names;
    listDirectory(directory, names, true);
    reportFoldersNamedLikePictures(directory);
    // Pictures decoded early for this folder are taken as they come, with their log
    // lines written here, in the order a decode here would have written them.
    std::unique_ptr<Prefetch> early = takePrefetch(directory);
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
    reportFoldersNamedLikePictures(directory);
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

} // namespace democore
