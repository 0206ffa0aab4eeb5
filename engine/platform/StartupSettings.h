#pragma once
// Start-up settings chosen before the window opens, and the source that asks the
// viewer for them. The programs use the GTK dialog; tests and tools hand in presets.

#include <string>
#include <vector>

namespace democore {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int refreshRate = 0; // 0 when the system cannot tell
    bool operator==(const DisplayMode&) const = default;
};

struct StartupSettings {
    std::vector<DisplayMode> modes; // kept modes, in enumeration order
    int selectedMode = 0;
    bool fullscreen = false;
    bool alwaysOnTop = false;
    bool soundWanted = false;
    bool splinePreview = false;
    bool confirmed = false;
    int desktopWidth = 0;
    int desktopHeight = 0;

    void reset() { *this = StartupSettings{}; }

    // The selected mode; the desktop size (refresh 0) when the selection points nowhere.
    DisplayMode selected() const;
    int width() const { return selected().width; }
    int height() const { return selected().height; }
    int refreshRate() const { return selected().refreshRate; }
};

// Modes the dialog offers: at least 32 bits per pixel, 640 wide and 768 high, in the
// given order, duplicates kept.
std::vector<DisplayMode> filterModes(const std::vector<DisplayMode>& all);

// The line the dialog lists for a mode: "%dx%d 32 bpp %d hz".
std::string modeLine(const DisplayMode& mode);

// Index of the preselected line: in developer mode the last 1024 x 768 mode, otherwise
// the last mode of the desktop size; 0 when none matches.
int preselectMode(const std::vector<DisplayMode>& modes, bool developerMode, int desktopWidth,
                  int desktopHeight);

// The dialog's check boxes: how they start and the rule that ties them, kept apart
// from the toolkit so the behaviour is the same wherever the dialog is drawn.
struct DialogChecks {
    bool fullscreen = false;
    bool sound = false;
    bool alwaysOnTop = false;
    bool splinePreview = false; // the box exists in developer mode only
};
// Fullscreen starts checked unless in developer mode; Sound starts checked.
DialogChecks initialDialogChecks(bool developerMode);
// "Always on Top" is enabled only while "Fullscreen" is not checked.
bool alwaysOnTopEnabled(bool fullscreenChecked);
// The OK button: stores the selection and the boxes (a disabled box still counts as
// checked) and confirms.
void acceptDialog(StartupSettings& settings, int selection, const DialogChecks& checks);

class SettingsSource {
  public:
    virtual ~SettingsSource() = default;
    // Resets `settings`, reads the desktop size and fills the mode list.
    virtual void build(StartupSettings& settings) = 0;
    // Asks the viewer (or answers for them); returns settings.confirmed.
    virtual bool runDialog(StartupSettings& settings, bool developerMode) = 0;
};

// Answers without asking anybody: the given settings (confirmed or not).
class PresetSettingsSource : public SettingsSource {
  public:
    explicit PresetSettingsSource(StartupSettings preset) : preset_(std::move(preset)) {}
    void build(StartupSettings& settings) override;
    bool runDialog(StartupSettings& settings, bool developerMode) override;

  private:
    StartupSettings preset_;
};

} // namespace democore
