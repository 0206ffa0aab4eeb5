#pragma once
// The poetry disk production (type 3): poems and songs declared by the script. This
// part keeps the script's records; the screens, keys and drawing are not built yet,
// so the context reports itself as neither initialised nor running and draws nothing.

#include "core/DemoContext.h"
#include "poemdisk/Jukebox.h"
#include "poemdisk/Poem.h"
#include "poemdisk/SongInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace poemdisk {

class PoetryDisk final : public democore::DemoContext {
  public:
    // Logs "initializing poem disk" and reads the script.
    PoetryDisk(int32_t prodType, const std::string& scriptPath);
    ~PoetryDisk() = default;
    PoetryDisk(const PoetryDisk&) = delete;
    PoetryDisk& operator=(const PoetryDisk&) = delete;

    void handleKeys() override {}
    bool isInitialized() override { return initialized_; }
    bool isRunning() override { return running_; }
    void initScenes() override {}
    void start() override {}
    void stop() override {}
    void update() override {}
    void draw() override {}

    // Called by the script loader.
    void addPoem(std::unique_ptr<Poem> poem);
    // Logs "adding song info <address> <title> to poetry disk", then hands the song to
    // the jukebox.
    void addSongInfo(std::unique_ptr<SongInfo> song);

    // Forgets the poems and reads the script again (songs are appended once more).
    void reloadScript();

    const std::vector<std::unique_ptr<Poem>>& poems() const { return poems_; }
    Jukebox& jukebox() { return *jukebox_; }
    const std::string& scriptPath() const { return scriptPath_; }

  private:
    std::unique_ptr<Jukebox> jukebox_;
    std::string scriptPath_;
    bool initialized_ = false;
    bool running_ = false;
    std::vector<std::unique_ptr<Poem>> poems_; // script order
};

} // namespace poemdisk
