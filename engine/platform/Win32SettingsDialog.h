#pragma once
// The start-up settings dialog as a native Win32 dialog, built from an in-memory template
// in dialog units of 8-point MS Sans Serif: the same controls, captions, ids and rules as
// the GTK one (display mode, Fullscreen, Sound and Always on Top, and Spline preview in
// developer mode; "+" confirms and is the default button, "-" and Escape cancel). Windows
// builds only; Win32 types stay out of this header.

#include "platform/StartupSettings.h"

#include <functional>
#include <string>

namespace democore {

class Win32SettingsSource : public SettingsSource {
  public:
    // caption: the dialog's title; dataDir: the data tree holding dialog/*.png.
    Win32SettingsSource(std::string caption, std::string dataDir);

    // Resets the settings, reads the desktop mode and keeps the usable display modes.
    // With none usable the desktop mode is offered as the one line.
    void build(StartupSettings& settings) override;
    // Shows the dialog and waits for the answer. False when cancelled or when the dialog
    // cannot be made (one line on stderr).
    bool runDialog(StartupSettings& settings, bool developerMode) override;

    // Dialog control ids, as in the GTK dialog: 1 and 2 are IDOK ("+") and IDCANCEL ("-").
    static constexpr int idModes = 1001;
    static constexpr int idFullscreen = 1002;
    static constexpr int idAlwaysOnTop = 1003;
    static constexpr int idSound = 1004;
    static constexpr int idSplinePreview = 1010;
    static constexpr int idOk = 1;
    static constexpr int idCancel = 2;

    // Called with the dialog's window (an HWND) once it is shown, from inside its message
    // loop, so tests and tools can drive the controls (GetDlgItem with the ids above).
    using ShownHook = std::function<void(void* dialog)>;
    static void setShownHook(ShownHook hook);

  private:
    std::string caption_;
    std::string dataDir_;
};

} // namespace democore
