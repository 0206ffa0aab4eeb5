/*
 * Shows the start-up settings dialog in GTK and writes the user's choice into StartupSettings.
 * build fills in the desktop size and the mode list and must run first, since runDialog centres
 * the window and fills its combo box from them. runDialog then lays out the controls, connects
 * them to one DialogState and blocks in its own main loop until finish records the first answer
 * and quits that loop. While the dialog is open, an idle callback also starts the GL driver
 * preload that the GL window later waits for.
 */
#include "platform/GtkSettingsDialog.h"

#include "platform/DisplayModes.h"
#include "platform/GLDriverPreload.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace democore {

namespace {

// One hook for the whole program, shared by all GtkSettingsSource objects; an empty one means no
// call.
GtkSettingsSource::ShownHook shownHook;

// Dialog units of an 8-point MS Sans Serif dialog to pixels.
int unitsX(int du) {
    // Multiplies before dividing to lose as little as possible; the rest is cut off. The dialog's
    // 136 units become 816 / 4 = 204 pixels, and 13 units become 78 / 4 = 19.
    return du * 6 / 4;
}
int unitsY(int du) {
    // The dialog's 212 units become 2756 / 8 = 344 pixels, the half being cut off.
    return du * 13 / 8;
}

constexpr int dialogUnitsWidth = 136;
constexpr int dialogUnitsHeight = 212;

// Lives on runDialog's stack, and the signal handlers hold its address. It must therefore outlast
// the window, which runDialog destroys before returning.
struct DialogState {
    GMainLoop* loop = nullptr;
    GtkWidget* window = nullptr;
    GtkWidget* modes = nullptr;
    GtkWidget* fullscreen = nullptr;
    GtkWidget* sound = nullptr;
    GtkWidget* alwaysOnTop = nullptr;
    GtkWidget* splinePreview = nullptr; // developer mode only
    StartupSettings* settings = nullptr;
    // Set by the first answer; any later one is ignored.
    bool answered = false;
    bool escapePressed = false;
};

bool checked(GtkWidget* box) {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(box)) != FALSE;
}

// Every command re-applies the rule: "Always on Top" only while not fullscreen.
void applyEnablingRule(DialogState& state) {
    gtk_widget_set_sensitive(state.alwaysOnTop, alwaysOnTopEnabled(checked(state.fullscreen)) ? TRUE : FALSE);
}

// Every way out of the dialog ends here. The controls are read before the loop is told to quit,
// while they still exist. The combo box gives -1 when no row is chosen, and "Always on Top" is
// read as ticked or not even while it is greyed out, so acceptDialog has to be ready for both.
void finish(DialogState& state, bool ok) {
    if (state.answered) return;
    state.answered = true;
    if (ok) {
        DialogChecks checks;
        checks.fullscreen = checked(state.fullscreen);
        checks.sound = checked(state.sound);
        checks.alwaysOnTop = checked(state.alwaysOnTop);
        checks.splinePreview = state.splinePreview != nullptr && checked(state.splinePreview);
        acceptDialog(*state.settings, gtk_combo_box_get_active(GTK_COMBO_BOX(state.modes)), checks);
    } else {
        state.settings->confirmed = false;
    }
    g_main_loop_quit(state.loop);
}

void onCommand(GtkWidget*, gpointer data) {
    applyEnablingRule(*static_cast<DialogState*>(data));
}

void onOk(GtkWidget*, gpointer data) {
    DialogState& state = *static_cast<DialogState*>(data);
    applyEnablingRule(state);
    finish(state, true);
}

void onCancel(GtkWidget*, gpointer data) {
    DialogState& state = *static_cast<DialogState*>(data);
    applyEnablingRule(state);
    finish(state, false);
}

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
    finish(*static_cast<DialogState*>(data), false);
    // TRUE stops GTK's own destruction of the window, which would otherwise take the controls away
    // before runDialog is done with them.
    return TRUE; // the window is destroyed after the loop ends
}

// Escape cancels when it is released: closing on the press would leave the release to
// a window that no longer exists, and the key would stay down for whoever comes next.
gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    static_cast<DialogState*>(data)->escapePressed = true;
    return TRUE;
}

gboolean onKeyRelease(GtkWidget*, GdkEventKey* event, gpointer data) {
    DialogState& state = *static_cast<DialogState*>(data);
    // A release counts only if the dialog saw the press too, so an Escape already held when the
    // dialog opened does not cancel it.
    if (event->keyval != GDK_KEY_Escape || !state.escapePressed) return FALSE;
    finish(state, false);
    return TRUE;
}

gboolean runShownHook(gpointer data) {
    if (shownHook) shownHook(static_cast<GtkWidget*>(data));
    // Removes the idle source, so the hook runs once per dialog.
    return G_SOURCE_REMOVE;
}

// Position and size are in dialog units. A non-zero id becomes the widget's name in decimal, which
// is what findControl searches for; with 0 the widget keeps its default name.
void place(GtkWidget* fixed, GtkWidget* child, int x, int y, int w, int h, int id = 0) {
    if (id != 0) gtk_widget_set_name(child, std::to_string(id).c_str());
    gtk_widget_set_size_request(child, unitsX(w), unitsY(h));
    gtk_fixed_put(GTK_FIXED(fixed), child, unitsX(x), unitsY(y));
}

// A check box with its label must end inside its group frame (whose border takes the
// frame's last pixel). The dialog's layout is made for a narrow 8-point face; where the
// desktop's font is wider, the label is drawn a little smaller until the box fits.
void fitCheckBox(GtkWidget* box, int boxX, int frameX, int frameWidth) {
    // With the values runDialog passes (box at 13, frame at 6, width 72), the right edge is
    // unitsX(78) = 117; less 2 for the border and unitsX(13) = 19 for the start, 96 pixels remain.
    const int available = unitsX(frameX + frameWidth) - 2 - unitsX(boxX);
    GtkLabel* label = GTK_LABEL(gtk_bin_get_child(GTK_BIN(box)));
    gtk_widget_show_all(box); // a hidden widget asks for no width
    // Tries 100, 95 and so on down to 60 percent and stops at the first size that fits. If even 60
    // is too wide, the label stays at 60. Each round replaces the label's attributes, so the
    // scales do not multiply.
    for (int percent = 100; percent >= 60; percent -= 5) {
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_scale_new(percent / 100.0));
        gtk_label_set_attributes(label, attributes);
        // The label holds its own reference, so this one is given up on every round.
        pango_attr_list_unref(attributes);
        int width = 0;
        gtk_widget_get_preferred_width(box, &width, nullptr);
        if (width <= available) return;
    }
}

// A missing file gives an empty image instead of GTK's broken-image icon, and place still reserves
// its area.
GtkWidget* picture(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return gtk_image_new_from_file(path.c_str());
    return gtk_image_new();
}

// The system font of the original dialog was 8 points; keep the controls as compact.
void applyCompactStyle(GtkWidget* window) {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    "* { font-size: 8pt; }\n"
                                    "button, combobox button { padding: 1px 4px; min-height: 0; }\n"
                                    "checkbutton { padding: 0; min-height: 0; }\n"
                                    "checkbutton check { margin: 0 3px 0 0; min-width: 12px; min-height: 12px; }\n",
                                    -1, nullptr);
    // Added to the screen rather than to the window, so the style reaches every GTK window of the
    // program there. The screen keeps its own reference, which is why ours can be dropped.
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

// Searches depth first and keeps the first match; once one is set, the remaining calls return at
// once. gtk_container_forall also visits the internal children of composite widgets.
void findByName(GtkWidget* widget, gpointer data) {
    auto* search = static_cast<std::pair<std::string, GtkWidget*>*>(data);
    if (search->second) return;
    const char* name = gtk_widget_get_name(widget);
    if (name && search->first == name) {
        search->second = widget;
        return;
    }
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), findByName, data);
}

} // namespace

GtkSettingsSource::GtkSettingsSource(std::string caption, std::string dataDir)
    : caption_(std::move(caption)), dataDir_(std::move(dataDir)) {}

void GtkSettingsSource::setShownHook(ShownHook hook) {
    shownHook = std::move(hook);
}

// Gives nullptr for a null dialog or an id no control bears. Unnamed widgets report their class
// name, which cannot equal a decimal number.
GtkWidget* GtkSettingsSource::findControl(GtkWidget* dialog, int id) {
    std::pair<std::string, GtkWidget*> search(std::to_string(id), nullptr);
    if (dialog) findByName(dialog, &search);
    return search.second;
}

void GtkSettingsSource::build(StartupSettings& settings) {
    // Clears what an earlier run left before the new lists are filled in.
    settings.reset();
    const DisplayMode desktop = desktopMode();
    settings.desktopWidth = desktop.width;
    settings.desktopHeight = desktop.height;
    settings.modes = filterModes(displayModes());
    // No usable mode: offer the desktop itself rather than a list that points nowhere.
    if (settings.modes.empty() && desktop.width > 0 && desktop.height > 0)
        settings.modes.push_back(DisplayMode{desktop.width, desktop.height, 32, desktop.refreshRate});
}

bool GtkSettingsSource::runDialog(StartupSettings& settings, bool developerMode) {
    // Set first, so a dialog that cannot open counts as not confirmed.
    settings.confirmed = false;
    // gtk_disable_setlocale only works before GTK is initialised, hence its place ahead of
    // gtk_init_check and the flag that keeps it to the first dialog.
    static bool localeLeftAlone = false;
    if (!localeLeftAlone) {
        // The engine parses numbers with the C locale; GTK must not switch it.
        gtk_disable_setlocale();
        localeLeftAlone = true;
    }
    // Reports failure, for example with no display, where plain gtk_init would end the program.
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fputs("GtkSettingsSource: cannot open the start-up dialog (GTK could not start)\n", stderr);
        return false;
    }

    DialogState state;
    state.settings = &settings;
    state.loop = g_main_loop_new(nullptr, FALSE);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    state.window = window;
    applyCompactStyle(window);
    gtk_window_set_title(GTK_WINDOW(window), caption_.c_str());
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    const int dialogWidth = unitsX(dialogUnitsWidth);
    const int dialogHeight = unitsY(dialogUnitsHeight);
    gtk_window_set_default_size(GTK_WINDOW(window), dialogWidth, dialogHeight);
    // Centres by the desktop size from build: on 1920 by 1080 the corner is at 960 - 102 = 858 and
    // 540 - 172 = 368.
    gtk_window_move(GTK_WINDOW(window), settings.desktopWidth / 2 - dialogWidth / 2,
                    settings.desktopHeight / 2 - dialogHeight / 2);
    const std::string icon = dataDir_ + "/dialog/icon.png";
    std::error_code error;
    if (std::filesystem::is_regular_file(icon, error))
        gtk_window_set_icon_from_file(GTK_WINDOW(window), icon.c_str(), nullptr);

    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, dialogWidth, dialogHeight);
    gtk_container_add(GTK_CONTAINER(window), fixed);

    place(fixed, picture(dataDir_ + "/dialog/picture.png"), 6, 7, 124, 110);
    place(fixed, gtk_frame_new(nullptr), 6, 115, 123, 24);
    state.modes = gtk_combo_box_text_new();
    // Rows are added in list order, so a combo box index is also an index into settings.modes.
    // Sorting or skipping rows here would select the wrong mode.
    for (const DisplayMode& mode : settings.modes)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(state.modes), modeLine(mode).c_str());
    place(fixed, state.modes, 14, 122, 108, 12, idModes);
    place(fixed, gtk_frame_new(nullptr), 6, 137, 72, 50);
    state.fullscreen = gtk_check_button_new_with_label("Fullscreen");
    place(fixed, state.fullscreen, 13, 143, 46, 10, idFullscreen);
    state.sound = gtk_check_button_new_with_label("Sound");
    place(fixed, state.sound, 13, 153, 37, 10, idSound);
    state.alwaysOnTop = gtk_check_button_new_with_label("Always on Top");
    place(fixed, state.alwaysOnTop, 13, 163, 60, 10, idAlwaysOnTop);
    if (developerMode) {
        state.splinePreview = gtk_check_button_new_with_mnemonic("Spline _preview");
        place(fixed, state.splinePreview, 13, 173, 60, 10, idSplinePreview);
    }
    for (GtkWidget* box : {state.fullscreen, state.sound, state.alwaysOnTop, state.splinePreview})
        if (box != nullptr) fitCheckBox(box, 13, 6, 72);
    place(fixed, picture(dataDir_ + "/dialog/emblem.png"), 80, 141, 49, 46);
    GtkWidget* ok = gtk_button_new_with_label("+");
    place(fixed, ok, 6, 191, 48, 14, idOk);
    GtkWidget* cancel = gtk_button_new_with_label("-");
    place(fixed, cancel, 81, 191, 48, 14, idCancel);

    // With an empty list nothing is selected, and finish passes on -1.
    if (!settings.modes.empty()) {
        settings.selectedMode =
            preselectMode(settings.modes, developerMode, settings.desktopWidth, settings.desktopHeight);
        gtk_combo_box_set_active(GTK_COMBO_BOX(state.modes), settings.selectedMode);
    }
    // The starting values are set before any signal is connected, so no handler runs during setup;
    // that is why the enabling rule has to be applied once by hand.
    const DialogChecks initial = initialDialogChecks(developerMode);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(state.fullscreen), initial.fullscreen);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(state.sound), initial.sound);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(state.alwaysOnTop), initial.alwaysOnTop);
    applyEnablingRule(state);

    g_signal_connect(state.modes, "changed", G_CALLBACK(onCommand), &state);
    g_signal_connect(state.fullscreen, "toggled", G_CALLBACK(onCommand), &state);
    g_signal_connect(state.sound, "toggled", G_CALLBACK(onCommand), &state);
    g_signal_connect(state.alwaysOnTop, "toggled", G_CALLBACK(onCommand), &state);
    if (state.splinePreview) g_signal_connect(state.splinePreview, "toggled", G_CALLBACK(onCommand), &state);
    g_signal_connect(ok, "clicked", G_CALLBACK(onOk), &state);
    g_signal_connect(cancel, "clicked", G_CALLBACK(onCancel), &state);
    g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), &state);
    g_signal_connect(window, "key-press-event", G_CALLBACK(onKeyPress), &state);
    g_signal_connect(window, "key-release-event", G_CALLBACK(onKeyRelease), &state);

    // "+" is the default button and starts with the focus, so Return confirms.
    gtk_widget_set_can_default(ok, TRUE);
    gtk_window_set_default(GTK_WINDOW(window), ok);
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(ok);
    gtk_window_present(GTK_WINDOW(window));
    // Queued ahead of the preload below at the same priority, so the hook runs first.
    if (shownHook) g_idle_add(runShownHook, window);
    // Once the dialog is drawn, the GL library and driver load while the user reads it.
    g_idle_add(
        [](gpointer) -> gboolean {
            // Only starts a thread and returns, so the dialog stays responsive; a second dialog in
            // the same process starts nothing new.
            startGLDriverPreload();
            return G_SOURCE_REMOVE;
        },
        nullptr);

    // Handlers and idle callbacks run inside this call, which returns after finish has quit the
    // loop.
    g_main_loop_run(state.loop);

    gtk_widget_destroy(window);
    g_main_loop_unref(state.loop);
    // Let the window really disappear before the GL window opens.
    gdk_display_sync(gdk_display_get_default());
    // The dialog's own loop has ended, so the events left from destroying the window are worked
    // off here; FALSE keeps each step from waiting for more.
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
    return settings.confirmed;
}

} // namespace democore
