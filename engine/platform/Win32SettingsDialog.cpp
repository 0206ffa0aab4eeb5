/*
 * Shows the start-up settings as a modal Win32 dialog and writes the answer back into the
 * settings. build() has to run first, as it supplies the mode list and the desktop size;
 * runDialog() then assembles a template in memory and passes a state struct on its own stack to
 * the dialog procedure. The procedure fills the controls from that state, re-applies the enabling
 * rule on each command, and on an answer copies the controls into the settings before it ends the
 * modal loop.
 */
#include "platform/Win32SettingsDialog.h"

#include "platform/DisplayModes.h"
#include "platform/GLDriverPreload.h"
#include "platform/WideText.h"

#include <objidl.h> // gdiplus.h needs it, and WideText.h leaves it out
#include <gdiplus.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace democore {

namespace {

// One hook for the whole process, as its setter is static. It stays in place from one dialog to
// the next until it is replaced; an empty function switches it off.
Win32SettingsSource::ShownHook shownHook;

constexpr int dialogUnitsWidth = 136;
constexpr int dialogUnitsHeight = 212;
// A private message that initDialog() posts to its own window. Being posted and not sent, it is
// handled only after WM_INITDIALOG has returned and the modal loop is fetching messages.
constexpr UINT kShown = WM_APP + 1;

// The class atoms of the predefined controls, as a dialog template names them.
constexpr WORD kButton = 0x0080;
constexpr WORD kStatic = 0x0082;
constexpr WORD kComboBox = 0x0085;

// A DLGTEMPLATE and its items, laid out as DialogBoxIndirectParamW reads them: WORDs,
// each item on a DWORD boundary.
class DialogTemplate {
  public:
    // Writes the header in the exact order in which Windows parses it. The item count goes in
    // first, so it must equal the number of add() calls that follow.
    DialogTemplate(const std::wstring& caption, DWORD style, short width, short height, WORD items) {
        align(4);
        put32(style);
        put32(0); // extended style
        put16(items);
        put16(0); // x, y: placed by the dialog itself
        put16(0);
        put16(static_cast<WORD>(width));
        put16(static_cast<WORD>(height));
        put16(0); // no menu
        put16(0); // the dialog class
        putText(caption);
        put16(8); // DS_SETFONT: 8 points
        putText(L"MS Sans Serif");
    }

    // Appends one control; position and size are in dialog units, not pixels. The order of the
    // calls is also the tab order.
    void add(WORD atom, const std::wstring& text, DWORD style, short x, short y, short w, short h, WORD id) {
        align(4);
        put32(style | WS_CHILD | WS_VISIBLE);
        put32(0);
        put16(static_cast<WORD>(x));
        put16(static_cast<WORD>(y));
        put16(static_cast<WORD>(w));
        put16(static_cast<WORD>(h));
        put16(id);
        // This marker says that the next word is a class atom and not the start of a class name.
        put16(0xFFFF);
        put16(atom);
        putText(text);
        put16(0); // no creation data
    }

    // Points into words_, so it holds only until the next add() or the end of this object.
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

  private:
    std::vector<WORD> words_;
    void put16(WORD w) { words_.push_back(w); }
    // The low word goes first, as a little-endian DWORD lies in memory: 0x00010002 is stored as
    // 0x0002, 0x0001.
    void put32(DWORD d) {
        put16(LOWORD(d));
        put16(HIWORD(d));
    }
    void putText(const std::wstring& text) {
        for (wchar_t c : text)
            put16(static_cast<WORD>(c));
        put16(0);
    }
    // Pads with zero words up to the boundary. With 13 words stored, which is 26 bytes, an
    // alignment of 4 adds one word to reach 28.
    void align(size_t bytes) {
        while ((words_.size() * sizeof(WORD)) % bytes != 0)
            put16(0);
    }
};

// GDI+ reads the PNG pictures; started for the dialog's lifetime.
class Pictures {
  public:
    // When GDI+ does not start, ok_ stays false and load() returns null, so the dialog still
    // opens, only without pictures.
    Pictures() {
        Gdiplus::GdiplusStartupInput input;
        ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
    }
    // Frees the handles given out by bitmap() and icon(). The controls only borrow them, so the
    // window must be gone before this runs.
    ~Pictures() {
        for (HGDIOBJ object : objects_)
            DeleteObject(object);
        for (HICON icon : icons_)
            DestroyIcon(icon);
        if (ok_) Gdiplus::GdiplusShutdown(token_);
    }
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    // The picture composed over `background`; null when the file is missing or unreadable.
    HBITMAP bitmap(const std::string& path, COLORREF background) {
        Gdiplus::GpBitmap* picture = load(path);
        if (!picture) return nullptr;
        HBITMAP handle = nullptr;
        // COLORREF keeps red in its lowest byte while ARGB keeps blue there, so the channels are
        // moved one by one: RGB(1, 2, 3) is 0x00030201 and becomes 0xFF010203.
        const Gdiplus::ARGB argb = 0xFF000000u | (GetRValue(background) << 16) | (GetGValue(background) << 8) |
                                   GetBValue(background);
        Gdiplus::DllExports::GdipCreateHBITMAPFromBitmap(picture, &handle, argb);
        // The GDI handle is a copy of its own, so the GDI+ picture can go at once.
        Gdiplus::DllExports::GdipDisposeImage(picture);
        if (handle) objects_.push_back(handle);
        return handle;
    }

    // As bitmap(), but the result is an icon, which needs DestroyIcon instead of DeleteObject and
    // so goes into a separate list.
    HICON icon(const std::string& path) {
        Gdiplus::GpBitmap* picture = load(path);
        if (!picture) return nullptr;
        HICON handle = nullptr;
        Gdiplus::DllExports::GdipCreateHICONFromBitmap(picture, &handle);
        Gdiplus::DllExports::GdipDisposeImage(picture);
        if (handle) icons_.push_back(handle);
        return handle;
    }

  private:
    ULONG_PTR token_ = 0;
    bool ok_ = false;
    std::vector<HGDIOBJ> objects_;
    std::vector<HICON> icons_;

    // Null when GDI+ is not running, the file does not exist or it cannot be decoded. Otherwise
    // the caller has to dispose of the picture.
    Gdiplus::GpBitmap* load(const std::string& path) {
        if (!ok_ || GetFileAttributesW(widen(path).c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
        Gdiplus::GpBitmap* picture = nullptr;
        if (Gdiplus::DllExports::GdipCreateBitmapFromFile(widen(path).c_str(), &picture) != Gdiplus::Ok) return nullptr;
        return picture;
    }
};

// What the dialog procedure works on, reached through the window's DWLP_USER slot. It lives on
// runDialog()'s stack and holds plain pointers, which is enough because the modal call returns
// only after the dialog has ended.
struct DialogState {
    StartupSettings* settings = nullptr;
    bool developerMode = false;
    std::wstring caption;
    std::string dataDir;
    Pictures* pictures = nullptr;
    // Set by the first answer, so that a later one changes nothing.
    bool answered = false;
};

bool checked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void setChecked(HWND dialog, int id, bool on) {
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

// Every command re-applies the rule: "Always on Top" only while not fullscreen.
void applyEnablingRule(HWND dialog) {
    EnableWindow(GetDlgItem(dialog, Win32SettingsSource::idAlwaysOnTop),
                 alwaysOnTopEnabled(checked(dialog, Win32SettingsSource::idFullscreen)) ? TRUE : FALSE);
}

// Takes the answer once. The controls are read before EndDialog, while the window still exists.
// EndDialog only marks the dialog as finished, so another command may still arrive, and the
// answered flag turns it away.
void finish(HWND dialog, DialogState& state, bool ok) {
    if (state.answered) return;
    state.answered = true;
    if (ok) {
        DialogChecks checks;
        checks.fullscreen = checked(dialog, Win32SettingsSource::idFullscreen);
        checks.sound = checked(dialog, Win32SettingsSource::idSound);
        checks.alwaysOnTop = checked(dialog, Win32SettingsSource::idAlwaysOnTop);
        // The Spline preview box is in the template only in developer mode, so it is not asked for
        // otherwise.
        checks.splinePreview = state.developerMode && checked(dialog, Win32SettingsSource::idSplinePreview);
        const LRESULT selection = SendDlgItemMessageW(dialog, Win32SettingsSource::idModes, CB_GETCURSEL, 0, 0);
        // The row number doubles as the index into settings.modes; -1 stands for no selection.
        acceptDialog(*state.settings, selection == CB_ERR ? -1 : static_cast<int>(selection), checks);
    } else {
        state.settings->confirmed = false;
    }
    EndDialog(dialog, ok ? IDOK : IDCANCEL);
}

// When the picture cannot be loaded the control simply stays blank.
void setPicture(HWND dialog, DialogState& state, int id, const std::string& file) {
    const HWND control = GetDlgItem(dialog, id);
    if (HBITMAP picture = state.pictures->bitmap(state.dataDir + "/dialog/" + file, GetSysColor(COLOR_BTNFACE)))
        SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
}

constexpr int idPicture = 1020;
constexpr int idEmblem = 1021;

void initDialog(HWND dialog, DialogState& state) {
    StartupSettings& settings = *state.settings;
    SetWindowTextW(dialog, state.caption.c_str());
    if (HICON icon = state.pictures->icon(state.dataDir + "/dialog/icon.png")) {
        SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    setPicture(dialog, state, idPicture, "picture.png");
    setPicture(dialog, state, idEmblem, "emblem.png");

    // The combo box has no CBS_SORT style, so rows keep the order in which they are added and row
    // i is modes[i]. Both the preselection and finish() depend on this.
    for (const DisplayMode& mode : settings.modes)
        SendDlgItemMessageW(dialog, Win32SettingsSource::idModes, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(widen(modeLine(mode)).c_str()));
    if (!settings.modes.empty()) {
        settings.selectedMode =
            preselectMode(settings.modes, state.developerMode, settings.desktopWidth, settings.desktopHeight);
        SendDlgItemMessageW(dialog, Win32SettingsSource::idModes, CB_SETCURSEL, settings.selectedMode, 0);
    }
    const DialogChecks initial = initialDialogChecks(state.developerMode);
    setChecked(dialog, Win32SettingsSource::idFullscreen, initial.fullscreen);
    setChecked(dialog, Win32SettingsSource::idSound, initial.sound);
    setChecked(dialog, Win32SettingsSource::idAlwaysOnTop, initial.alwaysOnTop);
    // Setting a check box from code sends no command for this rule to react to, so it is applied
    // once by hand.
    applyEnablingRule(dialog);

    // Centred on the desktop and kept above every other window.
    RECT frame{};
    GetWindowRect(dialog, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Half the desktop minus half the frame gives the corner: a frame 400 wide on a 1920 desktop
    // starts at 960 - 200 = 760. The two zeros are ignored because of SWP_NOSIZE.
    SetWindowPos(dialog, HWND_TOPMOST, settings.desktopWidth / 2 - width / 2, settings.desktopHeight / 2 - height / 2,
                 0, 0, SWP_NOSIZE);
    SetForegroundWindow(dialog);
    PostMessageW(dialog, kShown, 0, 0);
}

// Returns TRUE for messages it has dealt with and FALSE to let the dialog manager act. The state
// pointer is null until WM_INITDIALOG stores it, and some messages arrive before that, hence the
// checks below.
INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        state = reinterpret_cast<DialogState*>(lParam);
        initDialog(dialog, *state);
        // "+" starts with the focus, so Return confirms.
        SetFocus(GetDlgItem(dialog, Win32SettingsSource::idOk));
        // FALSE keeps the focus set here; TRUE would let Windows move it to the first control with
        // a tab stop.
        return FALSE;
    case kShown:
        if (shownHook) shownHook(dialog);
        // Once the dialog is drawn, the GL library loads while the user reads it.
        startGLDriverPreload();
        return TRUE;
    case WM_COMMAND: {
        if (!state) return FALSE;
        applyEnablingRule(dialog);
        const int id = LOWORD(wParam);
        // Return and Escape arrive here as well, since the dialog manager turns them into IDOK and
        // IDCANCEL. Other ids need no more than the enabling rule above.
        if (id == IDOK || id == IDCANCEL) finish(dialog, *state, id == IDOK);
        return TRUE;
    }
    case WM_CLOSE:
        // Closing the window counts as cancelling.
        if (state) finish(dialog, *state, false);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

Win32SettingsSource::Win32SettingsSource(std::string caption, std::string dataDir)
    : caption_(std::move(caption)), dataDir_(std::move(dataDir)) {}

void Win32SettingsSource::setShownHook(ShownHook hook) {
    shownHook = std::move(hook);
}

void Win32SettingsSource::build(StartupSettings& settings) {
    settings.reset();
    const DisplayMode desktop = desktopMode();
    settings.desktopWidth = desktop.width;
    settings.desktopHeight = desktop.height;
    settings.modes = filterModes(displayModes());
    // No usable mode: offer the desktop itself rather than a list that points nowhere.
    if (settings.modes.empty() && desktop.width > 0 && desktop.height > 0)
        settings.modes.push_back(DisplayMode{desktop.width, desktop.height, 32, desktop.refreshRate});
}

bool Win32SettingsSource::runDialog(StartupSettings& settings, bool developerMode) {
    // Cleared first, so that a dialog that never opens cannot leave an earlier confirmation
    // standing.
    settings.confirmed = false;
    // Has to match the add() calls below: ten controls, and the Spline preview box as the eleventh
    // in developer mode.
    const WORD items = developerMode ? 11 : 10;
    // DS_SETFONT must stay in the style, because the template always writes a font size and name
    // after the caption, and Windows reads them only with this flag.
    DialogTemplate dialog(widen(caption_), DS_SETFONT | DS_MODALFRAME | DS_3DLOOK | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                          dialogUnitsWidth, dialogUnitsHeight, items);
    dialog.add(kStatic, L"", SS_BITMAP | SS_CENTERIMAGE | SS_REALSIZECONTROL, 6, 7, 124, 110, idPicture);
    dialog.add(kButton, L"", BS_GROUPBOX, 6, 115, 123, 24, 0xFFFF);
    // A drop-down list: the height is that of the opened list.
    dialog.add(kComboBox, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 14, 122, 108, 120, idModes);
    dialog.add(kButton, L"", BS_GROUPBOX, 6, 137, 72, 50, 0xFFFF);
    dialog.add(kButton, L"Fullscreen", BS_AUTOCHECKBOX | WS_TABSTOP, 13, 143, 46, 10, idFullscreen);
    dialog.add(kButton, L"Sound", BS_AUTOCHECKBOX | WS_TABSTOP, 13, 153, 37, 10, idSound);
    dialog.add(kButton, L"Always on Top", BS_AUTOCHECKBOX | WS_TABSTOP, 13, 163, 60, 10, idAlwaysOnTop);
    if (developerMode)
        dialog.add(kButton, L"Spline &preview", BS_AUTOCHECKBOX | WS_TABSTOP, 13, 173, 60, 10, idSplinePreview);
    dialog.add(kStatic, L"", SS_BITMAP | SS_CENTERIMAGE | SS_REALSIZECONTROL, 80, 141, 49, 46, idEmblem);
    dialog.add(kButton, L"+", BS_DEFPUSHBUTTON | WS_TABSTOP, 6, 191, 48, 14, idOk);
    dialog.add(kButton, L"-", BS_PUSHBUTTON | WS_TABSTOP, 81, 191, 48, 14, idCancel);

    // Declared here so that it outlives the modal call: the controls show its bitmaps until the
    // window is destroyed.
    Pictures pictures;
    DialogState state;
    state.settings = &settings;
    state.developerMode = developerMode;
    state.caption = widen(caption_);
    state.dataDir = dataDir_;
    state.pictures = &pictures;
    // Blocks in its own message loop until finish() calls EndDialog. The state's address reaches
    // the procedure as the lParam of WM_INITDIALOG.
    const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.get(), nullptr, dialogProc,
                                                   reinterpret_cast<LPARAM>(&state));
    if (answer == -1) {
        std::fprintf(stderr, "Win32SettingsSource: cannot open the start-up dialog (%s)\n",
                     win32ErrorText(GetLastError()).c_str());
        return false;
    }
    // The button id is not needed here, as finish() has already put the answer into the settings.
    return settings.confirmed;
}

} // namespace democore
