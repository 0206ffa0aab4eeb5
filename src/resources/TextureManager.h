#pragma once
// The registry of pictures and their texture settings, keyed by lower-case file name
// (render targets by their script name). Images and settings may be registered at any
// time before the upload; registering a name again replaces its entry.

#include "resources/Image.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace democore {

// GL constants the settings translate to (kept as plain values so this header needs
// no GL headers).
constexpr int32_t kGLNearest = 0x2600;
constexpr int32_t kGLLinear = 0x2601;
constexpr int32_t kGLClamp = 0x2900;
constexpr int32_t kGLRepeat = 0x2901;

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

class TextureManager {
  public:
    static TextureManager& instance();

    // The image of that name, or null (silently: callers check for existing names).
    Image* getImage(const std::string& name) const;
    void setImage(const std::string& name, std::unique_ptr<Image> image);

    // The record stays at one address while the name is registered; a second
    // registration overwrites it in place.
    void setTextureSettings(const std::string& name, const TextureSettings& settings);
    // The settings of that name, or null.
    const TextureSettings* getTextureSettings(const std::string& name) const;

    const std::map<std::string, std::unique_ptr<Image>>& images() const { return images_; }
    const std::map<std::string, TextureSettings>& settings() const { return settings_; }

    // Forgets every image and setting (tests and tools).
    void clear();

  private:
    TextureManager() = default;
    std::map<std::string, std::unique_ptr<Image>> images_;
    std::map<std::string, TextureSettings> settings_;
};

} // namespace democore
