#pragma once
// The developer GUI's component family: GUIComponent (a rectangle with input hooks),
// GUIWindow (a component that owns widgets and routes the frame's input to them),
// GUIDialog (a modal window with a result) and GUIWidget (a control inside a window).
//
// Coordinates are screen pixels, origin top left, y downwards. Hooks take no
// coordinates: they read the mouse and the key from GUIInput.
//
// Writing a window: derive from GUIWindow, build the widgets in createWidgets with the
// add* helpers (positions relative to the window), draw in draw (as a rule drawFrame,
// the window's own content, then drawWidgets), react to clicks in onButton (name) and
// to the mouse over no widget in the on* hooks. The manager places the window, calls
// setManager, then createWidgets once, and routes and draws it while its view is current.

#include <memory>
#include <string>
#include <vector>

namespace demogui {

class GUIManager;
class GUIWidget;
class GUIButton;
class GUICheckbox;
class GUIListBox;
class GUIRadioButton;
class GUISlider;
class GUITextField;

class GUIComponent {
  public:
    virtual ~GUIComponent() = default;

    virtual void moveTo(int px, int py) {
        x = px;
        y = py;
    }
    virtual void setSize(int w, int h) {
        width = w;
        height = h;
    }
    virtual void setWidth(int w) { width = w; }
    virtual void setHeight(int h) { height = h; }
    virtual void fitToContents() {}
    virtual void setRect(int px, int py, int w, int h) {
        x = px;
        y = py;
        width = w;
        height = h;
    }
    // Left and top edges inside, right and bottom edges outside.
    virtual bool contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }

    virtual void onLeftPress() {}
    virtual void onRightPress() {}
    virtual void onLeftRelease() {}
    virtual void onRightRelease() {}
    virtual void onLeftHeld() {} // every frame the left button is down, the press frame included
    virtual void onRightHeld() {}
    virtual void onWheel() {}
    virtual void onKey(int /*key*/) {}
    // A dialog opened by this component has closed. `result` points into the dialog: a
    // bool for confirmation and info dialogs, a std::string for the text-input dialog.
    virtual void onDialogResult(const std::string& /*tag*/, const void* /*result*/) {}
    virtual bool isEditable() const { return false; }
    virtual bool isTextInput() const { return false; }
    // True while the component wants the keyboard.
    virtual bool hasFocus() const { return false; }

    // Delivers the frame's mouse hooks in routing order: press, press, release, release,
    // held, held, wheel.
    void deliverMouseHooks();

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class GUIWindow : public GUIComponent {
  public:
    ~GUIWindow() override;

    virtual void draw() = 0;
    virtual void createWidgets() = 0;
    // Routes the frame's input to the widgets and the window's hooks; true while a
    // widget of this window holds the keyboard.
    virtual bool handleInput();
    virtual void setManager(GUIManager* m) { manager = m; }
    // True when the mouse is inside the window and inside at least one widget.
    virtual bool isMouseOverWidget() const;
    // A button of this window was clicked (released over it while enabled).
    virtual void onButton(const std::string& /*name*/) {}
    // Line width 1; window background, black outline.
    virtual void drawFrame();
    virtual void drawWidgets();

    bool isMouseInside() const;
    GUIWidget* findWidget(const std::string& name) const;
    // Typed lookup: null when the name is unknown or names another kind of widget.
    template <class T> T* find(const std::string& name) const { return dynamic_cast<T*>(findWidget(name)); }

    // Adders: x and y relative to the window; each sets the widget's parent, name,
    // rectangle and content, in that order. Width -1 on a button fits the label.
    GUIButton* addButton(const std::string& name, int px, int py, const std::string& label, int w = -1);
    GUITextField* addTextField(const std::string& name, int px, int py, const std::string& text);
    GUITextField* addTextField(const std::string& name, int px, int py, int w, int h,
                               const std::string& text);
    GUICheckbox* addCheckbox(const std::string& name, int px, int py, const std::string& label);
    GUIRadioButton* addRadioButton(const std::string& name, int px, int py, const std::string& title, int w);
    GUIRadioButton* addRadioButton(const std::string& name, int px, int py, const std::string& title, int w,
                                   const std::vector<std::pair<std::string, int>>& options, int selected);
    GUIListBox* addListBox(const std::string& name, int px, int py, const std::string& title, int w);
    GUIListBox* addListBox(const std::string& name, int px, int py, const std::string& title, int w,
                           const std::vector<std::pair<std::string, int>>& options, int selected);
    GUISlider* addSlider(const std::string& name, int px, int py, int w, const std::string& label, float min,
                         float max, float value);

    // Makes a widget of this window the one that gets the keys (null: none).
    void setFocused(GUIWidget* widget) { focused = widget; }
    GUIWidget* focusedWidget() const { return focused; }
    const std::vector<std::unique_ptr<GUIWidget>>& allWidgets() const { return widgets; }

  protected:
    // The routing itself. With `keysAnywhere` the key is routed even while the mouse is
    // outside the window (dialogs own the keyboard while open).
    bool routeInput(bool keysAnywhere);

    // What a mouse button's press went to in this window, kept until the button is up: the
    // held and release hooks of that button go there only, wherever the mouse is then, so
    // a drag never spills onto whatever the mouse passes over. Inactive when this window
    // saw no press of the button down now (it then routes by the mouse's position).
    struct DragCapture {
        bool active = false;
        bool window = false;               // the press was on the window's own area
        std::vector<GUIWidget*> widgets;   // the enabled widgets under the press
        bool holds(const GUIComponent* c) const;
    };
    DragCapture leftDrag;
    DragCapture rightDrag;
    // Takes a widget whose parent, name and rectangle are set; appends it to the widgets
    // (and to the buttons when `isButton`). For widgets of a window's own kinds.
    template <class T> T* adopt(T* widget, bool isButton = false) {
        widgets.emplace_back(widget);
        if (isButton) buttons.push_back(widget);
        return widget;
    }

    GUIManager* manager = nullptr;
    GUIWidget* focused = nullptr;
    std::vector<std::unique_ptr<GUIWidget>> widgets;
    std::vector<GUIWidget*> buttons;
};

class GUIDialog : public GUIWindow {
  public:
    // Resets the dialog and shows its default text.
    virtual void open() = 0;
    // Points into the dialog; valid until the dialog is opened again.
    virtual const void* result() const = 0;
    // Shows a message (or the default text of the input field).
    virtual void setMessage(const std::string& message) = 0;
    // Dialogs route the key wherever the mouse is: while open they own the keyboard.
    bool handleInput() override { return routeInput(true); }
};

class GUIWidget : public GUIComponent {
  public:
    // x and y are offsets from the parent window's top-left corner; stored absolute.
    void setRect(int px, int py, int w, int h) override;
    virtual void draw() = 0;
    virtual void refresh() {}
    // Gives up the keyboard (a text field stops editing); called for a press elsewhere.
    virtual void dropFocus() {}
    // Line width 1; outline in ink (faded when disabled).
    virtual void drawBackground();

    void setEnabled(bool flag) { enabled_ = flag; }
    bool enabled() const { return enabled_; }
    bool isMouseInside() const;

    GUIWindow* parent = nullptr;
    std::string name;

  protected:
    bool enabled_ = true;
};

} // namespace demogui
