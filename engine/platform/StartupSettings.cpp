/*
 * Holds the start-up rules that need no GUI toolkit: which display modes are offered, which one is
 * preselected, how the check boxes start and how the answer is stored. For a preset, build() has
 * to run before runDialog(), because it resets the settings and would wipe the choices.
 */
#include "platform/StartupSettings.h"

#include <cstdio>

namespace democore {

DisplayMode StartupSettings::selected() const {
    if (selectedMode >= 0 && selectedMode < static_cast<int>(modes.size())) return modes[selectedMode];
    return DisplayMode{desktopWidth, desktopHeight, 32, 0};
}

std::vector<DisplayMode> filterModes(const std::vector<DisplayMode>& all) {
    std::vector<DisplayMode> kept;
    for (const DisplayMode& mode : all) {
        // At 32 bits, 1366 x 768 passes and 1280 x 720 fails on its height.
        if (mode.bitsPerPixel >= 32 && mode.width >= 640 && mode.height >= 768) kept.push_back(mode);
    }
    return kept;
}

std::string modeLine(const DisplayMode& mode) {
    char line[96];
    // Three ints of at most 11 characters and the fixed text need 46 bytes with the terminator, so
    // the line always fits.
    std::snprintf(line, sizeof line, "%dx%d 32 bpp %d hz", mode.width, mode.height, mode.refreshRate);
    return line;
}

int preselectMode(const std::vector<DisplayMode>& modes, bool developerMode, int desktopWidth,
                  int desktopHeight) {
    const int wantWidth = developerMode ? 1024 : desktopWidth;
    const int wantHeight = developerMode ? 768 : desktopHeight;
    int found = 0;
    for (int i = 0; i < static_cast<int>(modes.size()); ++i) {
        // There is no break, so the last match wins: with the wanted size at indices 2 and 5 the
        // result is 5. An empty list gives 0, which selected() answers with the desktop size.
        if (modes[i].width == wantWidth && modes[i].height == wantHeight) found = i;
    }
    return found;
}

DialogChecks initialDialogChecks(bool developerMode) {
    DialogChecks checks;
    checks.fullscreen = !developerMode;
    checks.sound = true;
    checks.alwaysOnTop = false;
    return checks;
}

bool alwaysOnTopEnabled(bool fullscreenChecked) {
    return !fullscreenChecked;
}

void acceptDialog(StartupSettings& settings, int selection, const DialogChecks& checks) {
    settings.selectedMode = selection;
    settings.fullscreen = checks.fullscreen;
    settings.soundWanted = checks.sound;
    settings.alwaysOnTop = checks.alwaysOnTop;
    settings.splinePreview = checks.splinePreview;
    settings.confirmed = true;
}

void PresetSettingsSource::build(StartupSettings& settings) {
    settings.reset();
    settings.modes = preset_.modes;
    settings.desktopWidth = preset_.desktopWidth;
    settings.desktopHeight = preset_.desktopHeight;
}

// The choices are copied even when the preset is not confirmed; the modes and desktop size come
// from build().
bool PresetSettingsSource::runDialog(StartupSettings& settings, bool /*developerMode*/) {
    settings.selectedMode = preset_.selectedMode;
    settings.fullscreen = preset_.fullscreen;
    settings.alwaysOnTop = preset_.alwaysOnTop;
    settings.soundWanted = preset_.soundWanted;
    settings.splinePreview = preset_.splinePreview;
    settings.confirmed = preset_.confirmed;
    return settings.confirmed;
}

} // namespace democore
