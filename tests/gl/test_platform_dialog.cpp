// The GTK start-up dialog under Xvfb, driven through its controls.

#include "platform/DisplayModes.h"
#include "platform/GtkSettingsDialog.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

using namespace democore;

namespace {

using Source = GtkSettingsSource;

// The tests count on this order: entries 0 and 2 are 1024 x 768, entries 1 and 3 are 1920 x 1080,
// at 60 and then 75 Hz. Because each size stands twice, a preselected index shows which of two
// equal sizes was taken.
StartupSettings desktopSettings() {
    StartupSettings settings;
    settings.modes = {{1024, 768, 32, 60}, {1920, 1080, 32, 60}, {1024, 768, 32, 75}, {1920, 1080, 32, 75}};
    settings.desktopWidth = 1920;
    settings.desktopHeight = 1080;
    return settings;
}

// For controls the dialog has; findControl gives null for one it lacks, as the spline preview test
// expects outside developer mode.
bool isChecked(GtkWidget* dialog, int id) {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Source::findControl(dialog, id))) != FALSE;
}

// Reads the widget's own sensitive flag, without regard to whether its parents are enabled.
bool isEnabled(GtkWidget* dialog, int id) {
    return gtk_widget_get_sensitive(Source::findControl(dialog, id));
}

// GTK emits "toggled" when this changes the state, so handlers run as they would for a user's
// click; setting the state it already has emits nothing. It works on a disabled box too.
void setChecked(GtkWidget* dialog, int id, bool on) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Source::findControl(dialog, id)), on ? TRUE : FALSE);
}

// The "clicked" handlers run before this returns. On OK or Cancel that answers the dialog, so the
// tests read the controls they need first.
void click(GtkWidget* dialog, int id) {
    gtk_button_clicked(GTK_BUTTON(Source::findControl(dialog, id)));
}

class DialogGL : public ::testing::Test {
  protected:
    // The hook is static and outlives the test, while the test's lambda refers to locals by
    // reference. Clearing it keeps a later dialog from calling into a stack frame that is gone.
    void TearDown() override { Source::setShownHook(nullptr); }

    // Runs the dialog with `drive` acting on it once it is shown.
    bool run(StartupSettings& settings, bool developerMode, std::function<void(GtkWidget*)> drive) {
        // The hook has to be in place before runDialog, which returns only once the dialog is
        // answered. So `drive` must click OK or Cancel itself, or arrange for that to happen
        // later.
        Source::setShownHook(std::move(drive));
        Source source("Orvi Velunor", TEST_SOURCE_DIR "/data");
        return source.runDialog(settings, developerMode);
    }
};

} // namespace

TEST_F(DialogGL, ReleaseModeStartsFullscreenAndConfirmsTheChoice) {
    StartupSettings settings = desktopSettings();
    // These start at values the checks below reject, so a hook that never ran cannot pass.
    int preselected = -1;
    bool fullscreenAtStart = false;
    bool soundAtStart = false;
    bool topEnabledAtStart = true;
    std::string caption;
    std::string firstLine;
    const bool confirmed = run(settings, false, [&](GtkWidget* dialog) {
        caption = gtk_window_get_title(GTK_WINDOW(dialog));
        GtkComboBox* modes = GTK_COMBO_BOX(Source::findControl(dialog, Source::idModes));
        preselected = gtk_combo_box_get_active(modes);
        // Moves away from the preselected entry 3, so the selectedMode of 0 expected below can
        // only come from this choice.
        gtk_combo_box_set_active(modes, 0);
        // GTK returns a newly allocated string, or null with nothing selected; the caller copies
        // it and frees it.
        gchar* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(modes));
        firstLine = text ? text : "";
        g_free(text);
        fullscreenAtStart = isChecked(dialog, Source::idFullscreen);
        soundAtStart = isChecked(dialog, Source::idSound);
        topEnabledAtStart = isEnabled(dialog, Source::idAlwaysOnTop);
        // Sound starts checked, so unchecking it shows that the box is read back and not just its
        // default.
        setChecked(dialog, Source::idSound, false);
        click(dialog, Source::idOk);
    });
    EXPECT_EQ(caption, "Orvi Velunor");
    EXPECT_EQ(preselected, 3); // the 75 Hz line of the desktop size
    EXPECT_EQ(firstLine, "1024x768 32 bpp 60 hz");
    EXPECT_TRUE(fullscreenAtStart);
    EXPECT_TRUE(soundAtStart);
    EXPECT_FALSE(topEnabledAtStart);
    EXPECT_TRUE(confirmed);
    EXPECT_TRUE(settings.confirmed);
    EXPECT_EQ(settings.selectedMode, 0);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_FALSE(settings.soundWanted);
    EXPECT_FALSE(settings.alwaysOnTop);
    EXPECT_FALSE(settings.splinePreview);
}

TEST_F(DialogGL, DeveloperModeAndTheAlwaysOnTopRule) {
    StartupSettings settings = desktopSettings();
    int preselected = -1;
    std::vector<bool> topEnabled;
    const bool confirmed = run(settings, true, [&](GtkWidget* dialog) {
        preselected = gtk_combo_box_get_active(GTK_COMBO_BOX(Source::findControl(dialog, Source::idModes)));
        topEnabled.push_back(isEnabled(dialog, Source::idAlwaysOnTop)); // fullscreen off
        EXPECT_FALSE(isChecked(dialog, Source::idFullscreen));
        // The order matters: the box is checked while still enabled, and turning fullscreen on
        // then disables it. The two recorded states are therefore true, then false.
        setChecked(dialog, Source::idAlwaysOnTop, true);
        setChecked(dialog, Source::idFullscreen, true);
        topEnabled.push_back(isEnabled(dialog, Source::idAlwaysOnTop));
        click(dialog, Source::idOk);
    });
    EXPECT_EQ(preselected, 2); // the last 1024 x 768 line
    EXPECT_EQ(topEnabled, (std::vector<bool>{true, false}));
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(settings.selectedMode, 2);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_TRUE(settings.alwaysOnTop); // checked before it was disabled: still counts
    EXPECT_TRUE(settings.soundWanted);
}

TEST_F(DialogGL, SplinePreviewBoxInDeveloperModeWithAltP) {
    StartupSettings settings = desktopSettings();
    bool checkedAtStart = true;
    bool activated = false;
    std::string label;
    guint mnemonic = 0;
    EXPECT_TRUE(run(settings, true, [&](GtkWidget* dialog) {
        GtkWidget* box = Source::findControl(dialog, Source::idSplinePreview);
        ASSERT_NE(box, nullptr);
        checkedAtStart = isChecked(dialog, Source::idSplinePreview);
        // A check button's child is its label. The text comes back without the mnemonic's
        // underscore, so the shortcut key is read separately.
        GtkLabel* text = GTK_LABEL(gtk_bin_get_child(GTK_BIN(box)));
        label = gtk_label_get_text(text);
        mnemonic = gtk_label_get_mnemonic_keyval(text);
        // A button activated from the keyboard shows itself pressed for a moment and
        // toggles afterwards: confirm once it has.
        g_signal_connect(box, "toggled", G_CALLBACK(+[](GtkWidget*, gpointer window) {
                             // The dialog arrives as user data because a lambda turned into a
                             // plain C callback cannot capture it.
                             click(static_cast<GtkWidget*>(window), Source::idOk);
                         }),
                         dialog);
        // GDK_MOD1_MASK is Alt. The result says only that some widget took the key; the toggle
        // itself follows later, so OK is clicked in the handler above and not here.
        activated = gtk_window_mnemonic_activate(GTK_WINDOW(dialog), GDK_KEY_p, GDK_MOD1_MASK) != FALSE;
    }));
    EXPECT_FALSE(checkedAtStart);
    EXPECT_EQ(label, "Spline preview");
    EXPECT_EQ(mnemonic, static_cast<guint>(GDK_KEY_p));
    EXPECT_TRUE(activated);
    EXPECT_TRUE(settings.splinePreview);

    // Left unchecked, and outside developer mode there is no such box.
    settings = desktopSettings();
    EXPECT_TRUE(run(settings, true, [](GtkWidget* dialog) { click(dialog, Source::idOk); }));
    EXPECT_FALSE(settings.splinePreview);
    settings = desktopSettings();
    // A non-null marker, never dereferenced: the null expected below can then only have come from
    // findControl.
    GtkWidget* box = reinterpret_cast<GtkWidget*>(1);
    EXPECT_TRUE(run(settings, false, [&](GtkWidget* dialog) {
        box = Source::findControl(dialog, Source::idSplinePreview);
        click(dialog, Source::idOk);
    }));
    EXPECT_EQ(box, nullptr);
    EXPECT_FALSE(settings.splinePreview);
}

// Every check box, with its label at the dialog's font, lies inside the group frame it
// stands in: the box's place plus the width it takes (its label's, or more) ends before
// the frame's right edge, its bottom before the frame's bottom.
TEST_F(DialogGL, CheckBoxesWithTheirLabelsFitTheirFrame) {
    // All positions are in the coordinates of the fixed container that holds both the boxes and
    // the frames. The frame edges stay -1 until a frame is found.
    struct Reach {
        int id;
        int x, y, width, height;
        int frameRight, frameBottom;
    };
    std::vector<Reach> reaches;
    StartupSettings settings = desktopSettings();
    EXPECT_TRUE(run(settings, true, [&](GtkWidget* dialog) {
        for (int id : {Source::idFullscreen, Source::idSound, Source::idAlwaysOnTop, Source::idSplinePreview}) {
            GtkWidget* box = Source::findControl(dialog, id);
            ASSERT_NE(box, nullptr) << id;
            GtkWidget* fixed = gtk_widget_get_parent(box);
            Reach r{id, 0, 0, 0, 0, -1, -1};
            gtk_container_child_get(GTK_CONTAINER(fixed), box, "x", &r.x, "y", &r.y, nullptr);
            GtkRequisition taken;
            gtk_widget_get_preferred_size(box, &taken, nullptr); // what the fixed layout gives it
            r.width = taken.width;
            r.height = taken.height;
            // The list belongs to the caller and is freed below; the widgets in it still belong to
            // the container.
            GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
            for (GList* c = children; c != nullptr; c = c->next) {
                GtkWidget* frame = static_cast<GtkWidget*>(c->data);
                // The frames are siblings of the boxes, not their parents, so which box belongs to
                // which frame has to be worked out from positions.
                if (!GTK_IS_FRAME(frame)) continue;
                int fx = 0, fy = 0, fw = 0, fh = 0;
                gtk_container_child_get(GTK_CONTAINER(fixed), frame, "x", &fx, "y", &fy, nullptr);
                gtk_widget_get_size_request(frame, &fw, &fh);
                // The box's top left corner decides. The right and bottom edges are exclusive: a
                // frame at x 10 and 100 wide holds corners from 10 to 109, and its frameRight is
                // 110.
                if (fx <= r.x && r.x < fx + fw && fy <= r.y && r.y < fy + fh) {
                    r.frameRight = fx + fw;
                    r.frameBottom = fy + fh;
                }
            }
            g_list_free(children);
            reaches.push_back(r);
        }
        click(dialog, Source::idOk);
    }));
    ASSERT_EQ(reaches.size(), 4u);
    for (const Reach& r : reaches) {
        ASSERT_GE(r.frameRight, 0) << r.id << " stands in no frame";
        // Strictly less: a box that just touches the frame's edge fails too.
        EXPECT_LT(r.x + r.width, r.frameRight) << r.id << " reaches " << r.x + r.width;
        EXPECT_LT(r.y + r.height, r.frameBottom) << r.id << " reaches down to " << r.y + r.height;
    }
}

TEST_F(DialogGL, CancelAndCloseAreNotConfirmed) {
    StartupSettings settings = desktopSettings();
    EXPECT_FALSE(run(settings, false, [](GtkWidget* dialog) { click(dialog, Source::idCancel); }));
    EXPECT_FALSE(settings.confirmed);

    settings = desktopSettings();
    EXPECT_FALSE(run(settings, false, [](GtkWidget* dialog) {
        // Imitates the window manager's close button, which reaches GTK as a delete event.
        GdkEvent* event = gdk_event_new(GDK_DELETE);
        // gdk_event_free releases the event's window, so the event needs a reference of its own;
        // without it the dialog's window would lose one it still needs.
        event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(dialog)));
        gtk_main_do_event(event);
        gdk_event_free(event);
    }));
    EXPECT_FALSE(settings.confirmed);
}

TEST_F(DialogGL, ReturnConfirmsAndEscapeCancelsFromTheKeyboard) {
    struct Case {
        const char* key;
        bool confirmed;
    };
    for (const Case& c : {Case{"Return", true}, Case{"Escape", false}}) {
        StartupSettings settings = desktopSettings();
        // The window is found by its title, which must match the one given to the source below.
        // The search waits for the window to appear, so the thread may start before the dialog
        // does; `timeout` ends a wait that finds nothing after 5 seconds.
        const std::string command =
            std::string("timeout 5 xdotool search --sync --name 'Orvi Velunor' windowfocus --sync key ") +
            c.key + " >/dev/null 2>&1";
        // Keep pressing until the dialog has answered, so one lost key cannot hang the test.
        std::atomic<bool> done{false};
        // A second thread presses the key because runDialog holds this one until the dialog is
        // answered.
        std::thread answer([&] {
            for (int i = 0; i < 60 && !done; ++i) {
                std::system(command.c_str());
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        });
        // No hook here: only the key presses may answer the dialog.
        Source::setShownHook(nullptr);
        Source source("Orvi Velunor", TEST_SOURCE_DIR "/data");
        EXPECT_EQ(source.runDialog(settings, false), c.confirmed) << c.key;
        // Set before the join, or the thread would go on through its remaining rounds. The join
        // has to come before `done` and `command` go out of scope, since the thread uses both by
        // reference.
        done = true;
        answer.join();
        if (c.confirmed) {
            // Return accepts the preselected line, the last one of the desktop size.
            EXPECT_EQ(settings.selectedMode, 3);
        }
    }
}

TEST_F(DialogGL, BuildListsTheUsableModesOfTheDisplay) {
    Source source("Orvi Velunor", TEST_SOURCE_DIR "/data");
    StartupSettings settings;
    // Set beforehand so that the false expected below shows build() clearing an old confirmation.
    settings.confirmed = true;
    source.build(settings);
    const DisplayMode desktop = desktopMode();
    EXPECT_FALSE(settings.confirmed);
    EXPECT_EQ(settings.desktopWidth, desktop.width);
    EXPECT_EQ(settings.desktopHeight, desktop.height);
    const std::vector<DisplayMode> usable = filterModes(displayModes());
    // With no usable mode the list must still offer one entry: the desktop's own size and rate at
    // 32 bits.
    if (usable.empty())
        EXPECT_EQ(settings.modes,
                  (std::vector<DisplayMode>{{desktop.width, desktop.height, 32, desktop.refreshRate}}));
    else
        EXPECT_EQ(settings.modes, usable);
    // Xvfb at 1280 x 1024 x 24 stores 32 bits per pixel.
    ASSERT_FALSE(settings.modes.empty());
    EXPECT_EQ(settings.modes.front().bitsPerPixel, 32);
}
