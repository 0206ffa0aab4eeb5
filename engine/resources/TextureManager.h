#pragma once
// The registry of pictures and their OpenGL textures, keyed by lower-case file name
// (render targets by their script name). Images and settings may be registered at any
// time before the upload; registering a name again replaces its entry. Everything that
// touches GL runs on the thread that owns the context.

#include "resources/Image.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace democore {

class FBOManager;

// GL constants the settings translate to (kept as plain values so this header needs
// no GL headers).
constexpr int32_t kGLNearest = 0x2600;
constexpr int32_t kGLLinear = 0x2601;
constexpr int32_t kGLClamp = 0x2900;
constexpr int32_t kGLRepeat = 0x2901;
constexpr uint32_t kGLTexture0 = 0x84C0; // GL_TEXTURE0

struct TextureSettings {
    bool upload = true;  // create a GL texture at upload time
    bool retain = false; // keep the pixels in memory after upload
    bool filter = true;  // true = linear, false = nearest
    bool wrap = true;    // true = repeat, false = clamp
    bool mipmap = false; // build a mipmap chain

    int32_t glFilter() const { return filter ? kGLLinear : kGLNearest; }
    int32_t glWrap() const { return wrap ? kGLRepeat : kGLClamp; }
    bool operator==(const TextureSettings&) const = default;
};

// One OpenGL texture object made from a registered image.
struct Texture {
    static constexpr uint32_t kNoName = 0xFFFFFFFFu;
    TextureSettings settings; // as it was created with
    uint32_t glName = kNoName;
    bool mipmapped = false;    // built as a mipmap chain
    bool renderedInto = false; // drawn into through a framebuffer object: levels below 0 are stale
    bool used = false;         // bound through bindTexture at least once
};

// The directory every picture is loaded from.
inline constexpr const char* kGraphicsDirectory = "data/graphics/";
// The bound name of a texture unit nothing has been bound to.
inline constexpr const char* kNoTexture = "no texture";

class TextureManager {
  public:
    static constexpr int kTextureUnits = 8;

    static TextureManager& instance();

    // Once after the window exists: logs "starting up FBO manager" and starts the
    // framebuffer objects.
    void init();
    // Decodes every .jpg, .jpeg and .png of the directory (lower-case names with their
    // extension, files opened by their real name) and advances the loading bar.
    void loadImages(const std::string& directory = kGraphicsDirectory);
    // While the demo runs: decodes the picture `fileName` of the directory again and
    // replaces its image (in place) and texture, made with the settings it had. False
    // (logged) when the file cannot be decoded; the old picture then stays.
    bool reloadImage(const std::string& fileName, const std::string& directory = kGraphicsDirectory);
    // Reloads every picture of the directory whose file changed since it was loaded (a
    // new picture included). Returns how many were reloaded.
    int reloadChangedImages(const std::string& directory = kGraphicsDirectory);
    // Makes a texture of every registered image by its settings; logs the count and
    // the level-0 memory. Pixels are released afterwards unless retained.
    void uploadTextures();

    // Binds the texture of that name to `unit` (GL_TEXTURE0 .. GL_TEXTURE7) and marks
    // it used, with the filter and clamp it was created with (a mipmapped texture once
    // drawn into through bindTextureFBO samples level 0 only). Unknown names and units
    // are logged and change nothing.
    void bindTexture(const std::string& name, uint32_t unit);
    // Every unit, 7 down to 0: linear filter, repeat wrap, texturing off; unit 0 stays
    // active.
    void resetTextureUnits();
    // The name last bound to unit index 0..7 ("no texture" at start).
    const std::string& boundName(int index) const;

    // The image of that name, or null (silently: callers check for existing names).
    Image* getImage(const std::string& name) const;
    void setImage(const std::string& name, std::unique_ptr<Image> image);
    // The texture of that name, or null.
    const Texture* getTexture(const std::string& name) const;

    // The record stays at one address while the name is registered; a second
    // registration overwrites it in place.
    void setTextureSettings(const std::string& name, const TextureSettings& settings);
    // The settings of that name, or null.
    const TextureSettings* getTextureSettings(const std::string& name) const;

    // Render into the named texture through the framebuffer object of its size, into
    // the depth target, or back into the window.
    void bindTextureFBO(const std::string& name);
    void bindDepthTextureFBO();
    void unbindFBO();
    FBOManager* fboManager() { return fbo_.get(); }
    // The render target `name` takes the GL texture `glName` (of its size and format,
    // made by the caller) and glName becomes the one it had: a picture drawn into a
    // spare texture becomes the target's without a copy. False, nothing changed, for a
    // name without a texture or a texture of no name.
    bool exchangeTexture(const std::string& name, uint32_t& glName);
    // A render target defined again at another size (the script reload). Before the
    // upload its image becomes blank at the new size. After it, a texture the target has
    // is made again at the new size (blank, with the settings it had; its picture is
    // gone) and the image keeps only the size, pixels only when retained.
    void resizeRenderTarget(const std::string& name, int32_t width, int32_t height);

    // Lists every texture never bound through bindTexture.
    void dumpUnusedImages();

    // Decoders: 8-bit RGBA rows in the file's own order (top row first), or null with
    // "loading image <path> failed!" logged. `path` is logged as given and opened by
    // its real name on disk.
    static std::unique_ptr<Image> loadJPG(const std::string& path);
    static std::unique_ptr<Image> loadPNG(const std::string& path);

    const std::map<std::string, std::unique_ptr<Image>>& images() const { return images_; }
    const std::map<std::string, TextureSettings>& settings() const { return settings_; }
    const std::map<std::string, Texture>& textures() const { return textures_; }

    // Forgets every image, setting, texture and the framebuffer objects without GL
    // calls (tests and tools: the context they belonged to may be gone).
    void clear();

  private:
    TextureManager();
    ~TextureManager();
    void createTexture(const Image& image, const TextureSettings& settings, Texture& texture);
    // Makes the texture of a picture loadImages just decoded, while the next ones decode.
    void uploadEarly(const std::string& name, const Image& image);
    // The image under `name` was replaced or changed in place: a texture uploadEarly made
    // of it is not kept by uploadTextures.
    void markReplaced(const std::string& name);

    std::map<std::string, std::unique_ptr<Image>> images_;
    std::map<std::string, TextureSettings> settings_;
    std::map<std::string, Texture> textures_;
    std::array<std::string, kTextureUnits> boundNames_;
    std::unique_ptr<FBOManager> fbo_;
    bool uploaded_ = false; // uploadTextures has run
    std::map<std::string, std::filesystem::file_time_type> loadedTimes_; // by path, when decoded
    // Textures uploadEarly made, by name, with the image they were made from (null once
    // it was replaced or changed): uploadTextures keeps those whose image and settings did
    // not change since, and deletes those that are not to be textures any more.
    std::map<std::string, const Image*> uploadedEarly_;
};

} // namespace democore
