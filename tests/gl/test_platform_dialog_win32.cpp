// The Win32 start-up dialog, driven through its controls as the GTK one is in
// test_platform_dialog.cpp: the same ids, captions, starting states and rules.

#include "platform/DisplayModes.h"
#include "platform/WideText.h"
#include "platform/Win32SettingsDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace democore;

namespace {

using Source = Win32SettingsSource;

// Two sizes, each at 60 and 75 Hz, in an order that gives every line its own meaning for the index
// checks below: the desktop size stands at 1 and 3, 1024 x 768 at 0 and 2. A preselected 3 or 2 is
// thus the last match, not the first.
StartupSettings desktopSettings() {
    StartupSettings settings;
    settings.modes = {{1024, 768, 32, 60}, {1920, 1080, 32, 60}, {1024, 768, 32, 75}, {1920, 1080, 32, 75}};
    settings.desktopWidth = 1920;
    settings.desktopHeight = 1080;
    return settings;
}

// Null when the dialog has no control with this id; the spline preview test relies on that.
HWND control(HWND dialog, int id) {
    return GetDlgItem(dialog, id);
}

bool isChecked(HWND dialog, int id) {
    return SendMessageW(control(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool isEnabled(HWND dialog, int id) {
    return IsWindowEnabled(control(dialog, id)) != FALSE;
}

// As a click does: the box toggles and tells the dialog.
void setChecked(HWND dialog, int id, bool on) {
    // BM_CLICK flips the box, so it is sent only when the state differs. Setting the mark with
    // BM_SETCHECK would not notify the dialog, and rules such as the one for always-on-top would
    // not run.
    if (isChecked(dialog, id) != on) SendMessageW(control(dialog, id), BM_CLICK, 0, 0);
}

void click(HWND dialog, int id) {
    SendMessageW(control(dialog, id), BM_CLICK, 0, 0);
}

// Returns the caption as stored, with the "&" of a mnemonic still in it. Text beyond 255
// characters is cut.
std::string text(HWND window) {
    wchar_t buffer[256] = {};
    GetWindowTextW(window, buffer, 256);
    return narrow(buffer);
}

class DialogGL : public ::testing::Test {
  protected:
    // The hook is static and outlives the test, while the lambda in it refers to the test's
    // locals. Clearing it keeps a later dialog from calling into a finished test.
    void TearDown() override { Source::setShownHook(nullptr); }

    // Shows the dialog with `drive` hooked in and returns whether it was confirmed. `drive` has to
    // end the dialog itself, by a click, a close or posted input, and must read the controls
    // there, as they are gone once this returns.
    bool run(StartupSettings& settings, bool developerMode, std::function<void(HWND)> drive) {
        Source::setShownHook([drive](void* dialog) { drive(static_cast<HWND>(dialog)); });
        Source source("Orvi Velunor", TEST_SOURCE_DIR "/data");
        return source.runDialog(settings, developerMode);
    }
};

} // namespace

TEST_F(DialogGL, ReleaseModeStartsFullscreenAndConfirmsTheChoice) {
    StartupSettings settings = desktopSettings();
    // These start at the opposite of what is expected, so a hook that did not run fails the checks
    // instead of passing by default.
    LRESULT preselected = -1;
    bool fullscreenAtStart = false, soundAtStart = false, topEnabledAtStart = true;
    std::string caption, firstLine, ok, cancel;
    bool topmost = false, okIsDefault = false;
    const bool confirmed = run(settings, false, [&](HWND dialog) {
        caption = text(dialog);
        topmost = (GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        HWND modes = control(dialog, Source::idModes);
        preselected = SendMessageW(modes, CB_GETCURSEL, 0, 0);
        wchar_t line[64] = {};
        // CB_GETLBTEXT takes no buffer size, so the buffer must be large enough beforehand: the
        // line expected here has 21 characters, plus the terminator.
        SendMessageW(modes, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(line));
        firstLine = narrow(line);
        // CB_SETCURSEL sends no change notification, so the expected selectedMode of 0 has to come
        // from the list's own state. The preselection was read before this overwrites it.
        SendMessageW(modes, CB_SETCURSEL, 0, 0);
        fullscreenAtStart = isChecked(dialog, Source::idFullscreen);
        soundAtStart = isChecked(dialog, Source::idSound);
        topEnabledAtStart = isEnabled(dialog, Source::idAlwaysOnTop);
        ok = text(control(dialog, Source::idOk));
        cancel = text(control(dialog, Source::idCancel));
        // The id is in the low word only; the high word carries a flag that there is a default
        // button.
        okIsDefault = LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0)) == Source::idOk;
        setChecked(dialog, Source::idSound, false);
        click(dialog, Source::idOk);
    });
    EXPECT_EQ(caption, "Orvi Velunor");
    EXPECT_TRUE(topmost);
    EXPECT_EQ(preselected, 3); // the 75 Hz line of the desktop size
    EXPECT_EQ(firstLine, "1024x768 32 bpp 60 hz");
    EXPECT_EQ(ok, "+");
    EXPECT_EQ(cancel, "-");
    EXPECT_TRUE(okIsDefault);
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
    LRESULT preselected = -1;
    std::vector<bool> topEnabled;
    const bool confirmed = run(settings, true, [&](HWND dialog) {
        preselected = SendMessageW(control(dialog, Source::idModes), CB_GETCURSEL, 0, 0);
        topEnabled.push_back(isEnabled(dialog, Source::idAlwaysOnTop)); // fullscreen off
        EXPECT_FALSE(isChecked(dialog, Source::idFullscreen));
        // Ticked while the box is still enabled. Ticking fullscreen next disables it but must
        // leave the tick, so swapping these two lines would test something else.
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
    std::string label;
    EXPECT_TRUE(run(settings, true, [&](HWND dialog) {
        ASSERT_NE(control(dialog, Source::idSplinePreview), nullptr);
        checkedAtStart = isChecked(dialog, Source::idSplinePreview);
        label = text(control(dialog, Source::idSplinePreview));
        // Alt+P as the keyboard gives it, to the focused control: the dialog's mnemonic
        // handling ticks the box; "+" is pressed once that has gone through the queue.
        MSG message{GetFocus(), WM_SYSCHAR, 'p', static_cast<LPARAM>(1u << 29), 0, {}};
        // Called directly because mnemonics are handled here, not in the control's window
        // procedure. Bit 29 of the message's lParam marks Alt as held down.
        IsDialogMessageW(dialog, &message);
        // The same command a click on "+" sends: id and notification code in wParam, the button's
        // handle in lParam.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(Source::idOk, BN_CLICKED),
                     reinterpret_cast<LPARAM>(control(dialog, Source::idOk)));
    }));
    EXPECT_FALSE(checkedAtStart);
    EXPECT_EQ(label, "Spline &preview");
    EXPECT_TRUE(settings.splinePreview);

    // Left unchecked, and outside developer mode there is no such box.
    settings = desktopSettings();
    EXPECT_TRUE(run(settings, true, [](HWND dialog) { click(dialog, Source::idOk); }));
    EXPECT_FALSE(settings.splinePreview);
    settings = desktopSettings();
    // A non-null start value, so the null expected below proves that the hook ran and looked for
    // the box.
    HWND box = reinterpret_cast<HWND>(1);
    EXPECT_TRUE(run(settings, false, [&](HWND dialog) {
        box = control(dialog, Source::idSplinePreview);
        click(dialog, Source::idOk);
    }));
    EXPECT_EQ(box, nullptr);
    EXPECT_FALSE(settings.splinePreview);
}

// Every check box lies inside the group frame it stands in, and its label's text at the
// dialog's font fits the box.
TEST_F(DialogGL, CheckBoxesWithTheirLabelsFitTheirFrame) {
    struct Reach {
        int id;
        RECT box;
        RECT frame;
        int textWidth;
    };
    std::vector<Reach> reaches;
    StartupSettings settings = desktopSettings();
    EXPECT_TRUE(run(settings, true, [&](HWND dialog) {
        std::vector<RECT> frames;
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            // The low style bits mean other things in other window classes, so a match counts only
            // once the class name below is "Button" too.
            if ((GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) != BS_GROUPBOX) continue;
            wchar_t cls[32] = {};
            GetClassNameW(child, cls, 32);
            if (std::wstring(cls) != L"Button") continue;
            RECT r;
            GetWindowRect(child, &r);
            frames.push_back(r);
        }
        for (int id : {Source::idFullscreen, Source::idSound, Source::idAlwaysOnTop, Source::idSplinePreview}) {
            HWND box = control(dialog, id);
            ASSERT_NE(box, nullptr) << id;
            // The frame's -1 edges stand for "none found" and are caught by the check on
            // frame.right below.
            Reach r{id, {}, {-1, -1, -1, -1}, 0};
            GetWindowRect(box, &r.box);
            // Matched by the box's top left corner alone, so a box that runs out of its frame on
            // the right or at the bottom still finds it and then fails the checks on those edges.
            for (const RECT& f : frames)
                if (f.left <= r.box.left && r.box.left < f.right && f.top <= r.box.top && r.box.top < f.bottom)
                    r.frame = f;
            HDC dc = GetDC(box);
            // A fresh device context has the system font; without the control's own font the
            // measured width would not be that of the drawn label.
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)));
            std::wstring label = widen(text(box));
            std::erase(label, L'&'); // the mnemonic's mark is not drawn
            SIZE size{};
            GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &size);
            ReleaseDC(box, dc);
            r.textWidth = size.cx;
            reaches.push_back(r);
        }
        click(dialog, Source::idOk);
    }));
    // Guards the loop below, which would pass without checking anything if the hook had stopped
    // early.
    ASSERT_EQ(reaches.size(), 4u);
    for (const Reach& r : reaches) {
        ASSERT_GE(r.frame.right, 0) << r.id << " stands in no frame";
        EXPECT_LT(r.box.right, r.frame.right) << r.id;
        EXPECT_LT(r.box.bottom, r.frame.bottom) << r.id;
        // The check mark takes about 16 pixels before the text.
        EXPECT_LE(r.textWidth + 14, r.box.right - r.box.left) << r.id << " text " << r.textWidth;
    }
}

TEST_F(DialogGL, CancelAndCloseAreNotConfirmed) {
    StartupSettings settings = desktopSettings();
    EXPECT_FALSE(run(settings, false, [](HWND dialog) { click(dialog, Source::idCancel); }));
    EXPECT_FALSE(settings.confirmed);

    settings = desktopSettings();
    // WM_CLOSE is what the title bar's close button leads to, a way out that presses neither
    // button.
    EXPECT_FALSE(run(settings, false, [](HWND dialog) { SendMessageW(dialog, WM_CLOSE, 0, 0); }));
    EXPECT_FALSE(settings.confirmed);
}

// Return on the focused "+" (the default button) confirms, Escape cancels: the keys as the
// dialog's message loop takes them.
TEST_F(DialogGL, ReturnConfirmsAndEscapeCancelsFromTheKeyboard) {
    struct Case {
        WPARAM key;
        bool confirmed;
    };
    for (const Case& c : {Case{VK_RETURN, true}, Case{VK_ESCAPE, false}}) {
        StartupSettings settings = desktopSettings();
        HWND focused = nullptr;
        EXPECT_EQ(run(settings, false,
                      [&](HWND) {
                          focused = GetFocus();
                          // Posted, not sent: the dialog's message loop has to take the key from
                          // the queue to turn it into the default button or cancel. Sent straight
                          // to the control, it would bypass that step.
                          PostMessageW(GetFocus(), WM_KEYDOWN, c.key, 1);
                          // A key release has bits 30 and 31 set (was down, is going up), with a
                          // repeat count of 1.
                          PostMessageW(GetFocus(), WM_KEYUP, c.key, 1u | (3u << 30));
                      }),
                  c.confirmed)
            << c.key;
        EXPECT_NE(focused, nullptr);
        if (c.confirmed) {
            // The list was not touched, so this is the preselected 75 Hz line of the desktop size.
            EXPECT_EQ(settings.selectedMode, 3);
        }
    }
}

TEST_F(DialogGL, BuildListsTheUsableModesOfTheDisplay) {
    Source source("Orvi Velunor", TEST_SOURCE_DIR "/data");
    StartupSettings settings;
    // Set beforehand to show that build() resets a confirmation left from earlier.
    settings.confirmed = true;
    source.build(settings);
    const DisplayMode desktop = desktopMode();
    EXPECT_FALSE(settings.confirmed);
    EXPECT_EQ(settings.desktopWidth, desktop.width);
    EXPECT_EQ(settings.desktopHeight, desktop.height);
    // The expectation is computed from the machine's own display, so the test holds on any screen.
    // Where no mode passes the filter, the list must still hold one entry, with the desktop's
    // width.
    const std::vector<DisplayMode> usable = filterModes(displayModes());
    if (usable.empty()) {
        ASSERT_EQ(settings.modes.size(), 1u);
        EXPECT_EQ(settings.modes[0].width, desktop.width);
    } else {
        EXPECT_EQ(settings.modes, usable);
    }
}
