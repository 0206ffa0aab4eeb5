#pragma once
// The three modal dialogs: yes/no confirmation, info and text input. The manager builds
// one of each (200 × 100, centred) and opens them through GUIManager::openDialog.

#include "gui/GUIComponent.h"

#include <string>

namespace demogui {

class GUITextField;

// "yes" / "no"; the result points to a bool (true for yes).
class GUIConfirmationDialog : public GUIDialog {
  public:
    void draw() override;
    void createWidgets() override;
    void open() override;
    const void* result() const override { return &answer; }
    void setMessage(const std::string& message) override;
    void onButton(const std::string& name) override;
    bool handleInput() override;

    std::string message;
    bool answer = false;
    bool done = false;
};

// A wrapped message and "ok"; the result points to a bool (done).
class GUIInfoDialog : public GUIDialog {
  public:
    void draw() override;
    void createWidgets() override;
    void open() override;
    const void* result() const override { return &done; }
    void setMessage(const std::string& message) override;
    void onButton(const std::string& name) override;
    bool handleInput() override;

    std::string message;
    bool done = false;
};

// An editable line, "ok" and "cancel"; the result points to a std::string (the entered
// text). "cancel" finishes it too, with `cancelled` set: the requester then leaves
// everything as it was. Opening it focuses its field, so typing goes straight into it.
class GUITextInputDialog : public GUIDialog {
  public:
    void draw() override;
    void createWidgets() override;
    void open() override;
    const void* result() const override { return &text; }
    void setMessage(const std::string& message) override;
    void onButton(const std::string& name) override;
    bool handleInput() override;
    // A key while the field is not focused (Enter ended its editing) still goes to the
    // field, wherever the mouse is: every key typed into the dialog reaches the field once.
    void onKey(int key) override;

    std::string text;
    bool done = false;
    bool cancelled = false;

  private:
    GUITextField* field() const;
};

} // namespace demogui
