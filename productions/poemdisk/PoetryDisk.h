#pragma once
// The poetry disk production (type 3): a title, a numbered list of the script's poems,
// one poem at a time set word by word in 3D, and a credits screen, while its jukebox
// plays the song chosen with the letter keys. Screens fade out over 500 ms, then the
// next fades in over 500 ms; time comes from the engine's tick source.

#include "base/DemoContext.h"
#include "Jukebox.h"
#include "platform/StartupSettings.h"
#include "Poem.h"
#include "SongInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace poemdisk {

class PoetryDisk final : public democore::DemoContext {
  public:
    enum Screen : int32_t { Title = 1, List = 2, PoemScreen = 3, Credits = 4 };
    static constexpr int32_t kFadeTime = 500;
    static constexpr int32_t kTitleTime = 3000;
    static constexpr int32_t kStep = 10;

    // Logs "initializing poem disk", reads the script and asks for the start-up
    // settings. When they are confirmed: opens the window, loads the script's music when
    // it names one, and starts the jukebox on the first song (silent when Sound is off).
    PoetryDisk(int32_t prodType, const std::string& scriptPath);
    // Stops and releases the jukebox and the music, closes the window.
    ~PoetryDisk();
    PoetryDisk(const PoetryDisk&) = delete;
    PoetryDisk& operator=(const PoetryDisk&) = delete;

    void handleKeys() override;
    bool isInitialized() override { return initialized_; }
    bool isRunning() override { return running_; }
    void initScenes() override {}
    void start() override {}
    void stop() override {}
    void update() override;
    void draw() override;

    // Called by the script loader.
    void addPoem(std::unique_ptr<Poem> poem);
    // Logs "adding song info <address> <title> to poetry disk", then hands the song to
    // the jukebox.
    void addSongInfo(std::unique_ptr<SongInfo> song);

    // Forgets the poems and reads the script again (songs are appended once more); the
    // current poem is the one at the kept index, or none when the index is out of range.
    void reloadScript();
    // Shows the poem at index, or clears the current poem when there is none there.
    void switchToPoem(int index);
    // Starts the transition to screen s unless one is pending.
    void requestState(int32_t s);
    // The jukebox's start: audio system, volume by the Sound box, the first song.
    void startJukebox(bool soundOn);

    const std::vector<std::unique_ptr<Poem>>& poems() const { return poems_; }
    Jukebox& jukebox() { return *jukebox_; }
    const std::string& scriptPath() const { return scriptPath_; }
    const democore::StartupSettings& settings() const { return settings_; }
    bool startupFailed() const override { return startupFailed_; }
    int32_t state() const { return state_; }
    int32_t nextState() const { return nextState_; }
    int32_t stateTime() const { return stateTime_; }
    int32_t transitionTime() const { return transitionTime_; }
    float fadeIn() const { return fadeIn_; }
    float fadeOut() const { return fadeOut_; }
    // Opacity of the screen's texts.
    float opacity() const { return fadeIn_ * fadeOut_; }
    Poem* currentPoem() const { return currentPoem_; }
    // How far the frame is into the time the steps have not taken yet, in steps (0 to 1):
    // the poem view is drawn that far from the state before the last step to the state
    // after it. Steps run once more than a step's time is left, so the frame's picture
    // follows the clock one step behind, and moves with it however the frames fall.
    float stepFraction() const { return stepFraction_; }
    int currentPoemIndex() const { return currentPoemIndex_; }

    // The texts of the title and credits screens, with their top-left corners.
    struct ScreenText {
        float x;
        float y;
        const char* text;
    };
    static const std::vector<ScreenText>& titleTexts();
    static const std::vector<ScreenText>& creditTexts();
    // The lines of the poem list: "1. <title>", ...
    std::vector<std::string> listLines() const;

  private:
    void step();
    void drawTexts(const std::vector<ScreenText>& texts, float scale) const;
    void drawList() const;

    democore::StartupSettings settings_;
    std::unique_ptr<Jukebox> jukebox_;
    std::string scriptPath_;
    bool initialized_ = false;
    bool startupFailed_ = false;
    bool running_ = true;
    bool firstUpdate_ = true;
    uint32_t lastTick_ = 0;
    int32_t stepAccumulator_ = 0;
    float stepFraction_ = 1.0f;
    int32_t stateTime_ = 0;
    int32_t state_ = Title;
    int32_t nextState_ = Title;
    int32_t transitionTime_ = 0;
    float fadeIn_ = 0.0f;
    float fadeOut_ = 1.0f;
    std::vector<std::unique_ptr<Poem>> poems_; // script order
    Poem* currentPoem_ = nullptr;
    int currentPoemIndex_ = -1; // none chosen yet
};

} // namespace poemdisk
