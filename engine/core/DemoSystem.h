#pragma once
// The engine's process-wide services: window and projection, demo clock, frame-rate
// counter, developer flags and keys, loading bar and GL diagnostics.

#include "base/DemoTimer.h"
#include "base/EngineServices.h"
#include "base/LoopSpan.h"
#include "base/TickSource.h"
#include "platform/GLWindow.h"
#include "platform/Projection.h"
#include "platform/StartupSettings.h"

#include <cstdint>
#include <memory>
#include <string>

namespace democore {

class DemoContext;
class MusicStream;
class Sound;

class DemoSystem final : public EngineServices {
  public:
    static DemoSystem& instance();

    // First call of a program: window, projection and timer objects, counters reset.
    void init();
    // Window, GL state, extension loader and drawing scales. False when the window
    // could not be made.
    bool startup(const StartupSettings& settings);
    // Creates the audio system and the music stream and loads the file (a missing file
    // leaves the music silent and the clock free-running). Always true.
    bool loadMusic(const std::string& path);
    // Pauses and releases the music, then closes the audio system.
    void releaseMusic();
    bool killWindow();

    // Per frame. updateClock moves the clock (and the music after a loop's jump) and
    // counts the frame for the frame rate.
    // The clock started with music stands at its start until the output begins playing
    // the music (a sound device may take seconds to start), then runs from the music's
    // position; the frames keep coming meanwhile. A device that has played nothing after
    // kMusicStartWaitMs of unpaused waiting is not waited for: the clock runs on its own,
    // and music that starts later is moved to the clock.
    void updateClock();
    static constexpr uint32_t kMusicStartWaitMs = 4000;
    void handleKeys(DemoContext& context);
    void setWindowTitle(const std::string& text);
    void swapBuffers();

    // Clock and music control.
    int32_t currentTime() const override { return timer_->time(); }
    void startClock();
    // False: the music is loaded but never played (a capture, whose encoder puts the song
    // into the file itself). The clock then runs on the ticks alone and the music is cued
    // at the clock's time each frame, so scenes read its spectrum there, as a run that
    // plays it shows them. Back to true with resetForTests.
    void setMusicPlayed(bool played) { musicPlayed_ = played; }
    void setPaused(bool paused);
    void seekRelative(int32_t delta);
    void jumpToJumpTime();
    void toggleMute();
    // The loop span of developer mode (I sets its start at the current time, O its end,
    // L clears it; the timeline window's mouse sets them too). Outside developer mode
    // nothing sets it and leaving developer mode clears it.
    const LoopSpan& loop() const { return loop_; }
    void setLoopStart(int32_t ms);
    void setLoopEnd(int32_t ms);
    void clearLoop();
    void setSoundEnabled(bool enabled) override;
    bool isSoundOn() const { return soundEnabled_ && soundAllowed_; }
    bool isUnmuted() const { return unmuted_; }

    // Frames per second of the frames drawn while playing, read over at least a second of
    // them; 0 until the first reading. Pauses and seeks leave it as it was.
    float fps() const { return fps_; }
    int32_t getJumpTime() const { return jumpTime_; }
    void setJumpTime(int32_t ms) override { jumpTime_ = ms; }
    int32_t getDemoEndDisplay() const { return demoEndDisplay_; }
    void setDemoEndDisplay(int32_t ms) override { demoEndDisplay_ = ms; }
    void setSongName(const std::string& name) override { songName_ = name; }
    const std::string& songName() const { return songName_; }
    bool isDeveloperMode() const override { return developerMode_; }
    // The overlay belongs to developer mode: leaving it hides the overlay, which could
    // otherwise never be hidden again (Tab is read only in developer mode).
    void setDeveloperMode(bool on) override {
        developerMode_ = on;
        if (!on) {
            guiVisible_ = false;
            clearLoop();
        }
    }
    bool isGUIVisible() const { return guiVisible_; }
    void toggleGUI() { guiVisible_ = !guiVisible_; }
    bool isSplinePreview() const { return splinePreview_; }

    // Keys: the window's held and pressed-edge tables, and the asynchronous keyboard.
    bool isKeyDown(int key) const { return window_->isKeyDown(key); }
    bool wasKeyPressed(int key) const { return window_->wasKeyPressed(key); }
    bool asyncKeyDown(int key) { return window_->asyncKeyDown(key); }
    // For a frame whose keyboard the developer GUI (or anything else) took: the keys of
    // that frame never act later as developer keys.
    void dropPendingKeyEdges() { window_->dropPendingKeyEdges(); }

    // Projection helpers.
    void setOrtho(int width, int height) override;
    void setOrthoWindow() override;
    void applyPerspective() override;
    float aspect() const { return projection_->aspect(); }

    // Loading bar.
    void addLoadingTotal(int32_t n) override { loadingTotal_ += n; }
    void advanceLoading(int32_t n) override { loadingDone_ += n; }
    // True when a frame was drawn and swapped: at most once per kLoadingBarInterval
    // ms and per four times the last redraw's cost (at most kLoadingBarLongestInterval),
    // except the first and the completing call.
    bool drawLoadingBar() override;
    static constexpr uint32_t kLoadingBarInterval = 16; // one frame at 60 Hz
    static constexpr uint32_t kLoadingBarLongestInterval = 250;
    int32_t loadingTotal() const { return loadingTotal_; }
    int32_t loadingDone() const { return loadingDone_; }

    // Logs "OpenGL error! " + label + the code's name for the six classic GL errors.
    void reportGLError(const std::string& label) override;
    static std::string glErrorSuffix(unsigned int code); // empty for codes not logged

    int windowWidth() const override { return window_->width(); }
    int windowHeight() const override { return window_->height(); }
    GLWindow& window() { return *window_; }
    Projection& projection() { return *projection_; }
    DemoTimer& timer() { return *timer_; }
    MusicStream* music() { return music_; }

    // Seams: the tick source behind every clock, and who answers the start-up dialog.
    void setTickSource(TickSource* ticks);
    TickSource& tickSource() { return *ticks_; }
    uint32_t ticks() override { return ticks_->ticks(); }
    void setSettingsSource(SettingsSource* source) { settingsSource_ = source; }
    SettingsSource* settingsSource() const { return settingsSource_; }

    // Back to the state of a fresh process (tests run many demos in one process).
    void resetForTests();

  private:
    DemoSystem();

    std::unique_ptr<GLWindow> window_;
    std::unique_ptr<Projection> projection_;
    std::unique_ptr<DemoTimer> timer_;
    MusicStream* music_ = nullptr; // owned; null before loadMusic and after releaseMusic
    Sound* audioInstance_ = nullptr;
    TickSource* ticks_;
    SettingsSource* settingsSource_ = nullptr;

    std::string songName_;
    int32_t jumpTime_ = 0;
    int32_t demoEndDisplay_ = 1000;
    LoopSpan loop_;
    void applyLoop();
    // updateClock's part while the clock is held for the music, or runs without it: the
    // position and length the clock is to follow; true when the music, started at last,
    // is to be moved to the clock.
    bool waitForMusic(int32_t& position, int32_t& length);
    uint32_t musicWaitSince_ = 0; // ticks when the wait began (or was last paused)
    bool musicLate_ = false;      // the wait ran out: the clock runs without the music
    bool musicPlayed_ = true;
    bool developerMode_ = true;
    bool guiVisible_ = false;
    bool soundEnabled_ = true;
    bool soundAllowed_ = true;
    bool unmuted_ = true;
    bool splinePreview_ = false;

    float fps_ = 0.0f;
    int32_t fpsFrames_ = 0;
    uint32_t fpsElapsed_ = 0;  // ticks of the frames counted since the last reading
    uint32_t fpsLastTick_ = 0; // when the previous frame was clocked
    bool fpsPlaying_ = false;  // the clock has played since then
    void countFrame();

    int32_t loadingTotal_ = 0;
    int32_t loadingDone_ = 0;
    bool loadingBarShown_ = false;
    uint32_t loadingBarShownAt_ = 0; // when the last redraw ended
    uint32_t loadingBarCost_ = 0;    // how long it took
};

} // namespace democore
