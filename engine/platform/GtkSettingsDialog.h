#pragma once
// The start-up settings dialog drawn with GTK 3: display mode, Fullscreen, Sound and
// Always on Top (and Spline preview in developer mode), confirmed with "+" and cancelled with "-". GTK types stay out of
// this header.

#include "platform/StartupSettings.h"

#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace democore {

class GtkSettingsSource : public SettingsSource {
  public:
    // caption: the dialog's title; dataDir: the data tree holding dialog/*.png.
    GtkSettingsSource(std::string caption, std::string dataDir);

    // Resets the settings, reads the desktop mode and keeps the usable display modes.
    // With none usable the desktop mode is offered as the one line.
    void build(StartupSettings& settings) override;
    // Shows the dialog and waits for the answer. False when cancelled or when GTK
    // cannot start (one line on stderr).
    bool runDialog(StartupSettings& settings, bool developerMode) override;

    // Dialog control ids: the mode list and the three check boxes; 1 and 2 are the
    // "+" and "-" buttons. Each control's widget name is its id in decimal.
    static constexpr int idModes = 1001;
    static constexpr int idFullscreen = 1002;
    static constexpr int idAlwaysOnTop = 1003;
    static constexpr int idSound = 1004;
    // "Spline preview" (Alt+P): developer mode only, unchecked at start.
    static constexpr int idSplinePreview = 1010;
    static constexpr int idOk = 1;
    static constexpr int idCancel = 2;

    // The control with the given id inside the dialog window, null when absent.
    static GtkWidget* findControl(GtkWidget* dialog, int id);
    // Called with the dialog window once it is shown, from inside its main loop, so
    // tests and tools can drive the controls.
    using ShownHook = std::function<void(GtkWidget* dialog)>;
    static void setShownHook(ShownHook hook);

  private:
    std::string caption_;
    std::string dataDir_;
};

} // namespace democore
