/*
 * Checks the choices made before the window opens: which display modes are offered, which one is
 * preselected, and how the dialog's answers reach StartupSettings. The mode list is filtered
 * first, and preselection and selected() then work with indices into it. A settings source is used
 * in two steps, build to fill in the modes and clear old answers, then runDialog to store the new
 * ones. None of it needs a real display, since modes and desktop size are passed in as plain
 * values.
 */
#include "platform/StartupSettings.h"

#include <gtest/gtest.h>

using namespace democore;

namespace {
DisplayMode mode(int w, int h, int bits, int hz) {
    return DisplayMode{w, h, bits, hz};
}
} // namespace

// Width, height and depth each have their own lower limit: 639 wide or 767 high just fails, and 64
// bits pass as well as 32. Refresh rates are ignored and repeated modes are kept, so the list
// keeps its original order.
TEST(StartupSettingsTest, FilterKeepsOnly32BitModesOfAtLeast640x768InOrder) {
    const std::vector<DisplayMode> all = {
        mode(800, 600, 32, 60),    mode(1024, 768, 24, 60),  mode(1024, 768, 32, 60),
        mode(640, 768, 32, 0),     mode(639, 1024, 32, 60),  mode(1280, 767, 32, 60),
        mode(1024, 768, 32, 60),   mode(1920, 1080, 32, 75), mode(1280, 1024, 16, 60),
        mode(2560, 1440, 64, 144),
    };
    const std::vector<DisplayMode> expected = {mode(1024, 768, 32, 60), mode(640, 768, 32, 0),
                                               mode(1024, 768, 32, 60), mode(1920, 1080, 32, 75),
                                               mode(2560, 1440, 64, 144)};
    EXPECT_EQ(filterModes(all), expected);
}

// The text says 32 bpp even for the 64-bit mode, and a refresh rate of 0 is printed as it is.
TEST(StartupSettingsTest, ModeLineHasFixedBitsText) {
    EXPECT_EQ(modeLine(mode(1920, 1080, 32, 75)), "1920x1080 32 bpp 75 hz");
    EXPECT_EQ(modeLine(mode(1280, 1024, 64, 0)), "1280x1024 32 bpp 0 hz");
}

// Returns an index into the list, and the last match wins. For the 1920 x 1080 desktop both 1 and
// 3 match, so 3 is chosen.
TEST(StartupSettingsTest, Preselection) {
    const std::vector<DisplayMode> modes = {mode(1024, 768, 32, 60), mode(1920, 1080, 32, 60),
                                            mode(1024, 768, 32, 75), mode(1920, 1080, 32, 75),
                                            mode(1280, 1024, 32, 60)};
    struct Case {
        bool developer;
        int desktopW, desktopH;
        int expected;
    };
    const Case cases[] = {
        {true, 1920, 1080, 2},  // developer mode: the last 1024 x 768
        {false, 1920, 1080, 3}, // desktop size, 75 Hz listed after 60 Hz
        {false, 1280, 1024, 4},
        {false, 1600, 900, 0}, // no match: the first line
    };
    for (const Case& c : cases)
        EXPECT_EQ(preselectMode(modes, c.developer, c.desktopW, c.desktopH), c.expected) << c.desktopW;
    // Developer mode looks for 1024 x 768 alone, so a list without it gives 0 even where the
    // desktop size is present.
    EXPECT_EQ(preselectMode({mode(1920, 1080, 32, 60)}, true, 1920, 1080), 0);
    // An empty list also gives 0, so the result is not proof that there is an entry to read.
    EXPECT_EQ(preselectMode({}, false, 1920, 1080), 0);
}

// With no modes, the desktop size stands in, at 32 bits and a refresh rate of 0. Otherwise width,
// height and rate come from the entry at selectedMode.
TEST(StartupSettingsTest, SelectedFallsBackToDesktopWhenTheListIsEmpty) {
    StartupSettings settings;
    settings.desktopWidth = 1280;
    settings.desktopHeight = 1024;
    EXPECT_EQ(settings.selected(), mode(1280, 1024, 32, 0));
    settings.modes = {mode(1024, 768, 32, 60), mode(1920, 1080, 32, 75)};
    settings.selectedMode = 1;
    EXPECT_EQ(settings.width(), 1920);
    EXPECT_EQ(settings.height(), 1080);
    EXPECT_EQ(settings.refreshRate(), 75);
}

TEST(StartupSettingsTest, DialogRules) {
    EXPECT_TRUE(initialDialogChecks(false).fullscreen);
    EXPECT_FALSE(initialDialogChecks(true).fullscreen);
    EXPECT_TRUE(initialDialogChecks(true).sound);
    EXPECT_FALSE(initialDialogChecks(false).alwaysOnTop);
    EXPECT_FALSE(alwaysOnTopEnabled(true));
    EXPECT_TRUE(alwaysOnTopEnabled(false));

    // A box checked before Fullscreen disabled it still counts.
    StartupSettings settings;
    settings.modes = {mode(1024, 768, 32, 60), mode(1280, 1024, 32, 60)};
    // The three values are fullscreen, sound and always on top, in that order. Accepting copies
    // them as they are and does not apply the rule that greys out the last box.
    acceptDialog(settings, 1, DialogChecks{true, false, true});
    EXPECT_TRUE(settings.confirmed);
    EXPECT_EQ(settings.selectedMode, 1);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_FALSE(settings.soundWanted);
    EXPECT_TRUE(settings.alwaysOnTop);
    EXPECT_FALSE(settings.splinePreview);

    DialogChecks preview;
    preview.splinePreview = true;
    // The second call overwrites the first answers completely: fullscreen goes back to false
    // because the new checks leave it unset.
    acceptDialog(settings, 0, preview);
    EXPECT_TRUE(settings.splinePreview);
    EXPECT_FALSE(settings.fullscreen);
}

// Uses a source that replays prepared answers in place of a real dialog. The settings start with
// stale values so that build has something to clear.
TEST(StartupSettingsTest, PresetSourceResetsThenAnswers) {
    StartupSettings preset;
    preset.modes = {mode(1024, 768, 32, 60), mode(1280, 1024, 32, 0)};
    preset.desktopWidth = 1280;
    preset.desktopHeight = 1024;
    preset.selectedMode = 1;
    preset.fullscreen = true;
    preset.soundWanted = true;
    preset.splinePreview = true;
    preset.confirmed = true;
    PresetSettingsSource source(preset);

    StartupSettings settings;
    settings.alwaysOnTop = true;
    settings.confirmed = true;
    settings.selectedMode = 5;
    source.build(settings);
    EXPECT_EQ(settings.modes, preset.modes);
    EXPECT_EQ(settings.desktopWidth, 1280);
    EXPECT_EQ(settings.desktopHeight, 1024);
    // build takes over the modes and desktop size but not the prepared selection, which stays 0
    // until runDialog.
    EXPECT_EQ(settings.selectedMode, 0);
    EXPECT_FALSE(settings.alwaysOnTop);
    EXPECT_FALSE(settings.confirmed);

    EXPECT_TRUE(source.runDialog(settings, true));
    EXPECT_EQ(settings.selectedMode, 1);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_FALSE(settings.alwaysOnTop);
    EXPECT_TRUE(settings.soundWanted);
    EXPECT_TRUE(settings.splinePreview);
    EXPECT_TRUE(settings.confirmed);

    preset.confirmed = false;
    PresetSettingsSource cancelling(preset);
    // settings still holds the confirmed answers of the first run. build clears them, and the
    // cancelled dialog returns false and leaves confirmed unset.
    cancelling.build(settings);
    EXPECT_FALSE(cancelling.runDialog(settings, false));
    EXPECT_FALSE(settings.confirmed);
}
