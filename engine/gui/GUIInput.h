#pragma once
// The developer GUI's view of the mouse and keyboard: one snapshot per frame, taken from
// the GL window by updateGUIInput. Every piece of GUI code reads input through here.

namespace demogui {

// The snapshot's fields. Tests and tools may fill it directly through GUIInput::state().
struct GUIInputState {
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    float prevMouseX = 0.0f;
    float prevMouseY = 0.0f;
    float wheel = 0.0f; // the window's running wheel total, 120 per notch
    float prevWheel = 0.0f;
    bool leftDown = false;
    bool rightDown = false;
    bool leftPressed = false; // went down since the previous snapshot
    bool rightPressed = false;
    bool leftReleased = false; // went up since the previous snapshot
    bool rightReleased = false;
    bool keyTyped = false; // a key of the scan list was pressed in the snapshot's frame
    int key = 0;           // its virtual-key code
    // Shift and Ctrl as they were when that key went down (let go since or not); held now
    // when no key was typed.
    bool shift = false;
    bool ctrl = false;
    int screenWidth = 0;
    int screenHeight = 0;
};

class GUIInput {
  public:
    static int mouseX() { return static_cast<int>(s().mouseX); }
    static int mouseY() { return static_cast<int>(s().mouseY); }
    static int mouseDX() { return static_cast<int>(s().mouseX) - static_cast<int>(s().prevMouseX); }
    static int mouseDY() { return static_cast<int>(s().mouseY) - static_cast<int>(s().prevMouseY); }
    // Wheel notches since the previous snapshot, positive away from the user.
    static float wheelDelta() { return (s().wheel - s().prevWheel) / 120.0f; }
    static bool leftDown() { return s().leftDown; }
    static bool rightDown() { return s().rightDown; }
    static bool leftPressed() { return s().leftPressed; }
    static bool rightPressed() { return s().rightPressed; }
    static bool leftReleased() { return s().leftReleased; }
    static bool rightReleased() { return s().rightReleased; }
    static bool keyTyped() { return s().keyTyped; }
    static int key() { return s().key; }
    static bool shift() { return s().shift; }
    static bool ctrl() { return s().ctrl; }
    static int screenWidth() { return s().screenWidth; }
    static int screenHeight() { return s().screenHeight; }

    static GUIInputState& state() { return s(); }

    // The keys the GUI sees, in scan order: the last of them pressed in a frame is the
    // frame's key. Letters, digits, Backspace, Enter, Page Up to Down, Insert, Delete,
    // Escape, '.' and '-' (main and keypad keys), Space.
    static const int* scanKeys(int& count);

  private:
    static GUIInputState& s();
};

// Takes the frame's snapshot from the GL window (DemoSystem's): mouse, wheel, button edges,
// screen height and the frame's key with the modifiers of its press. A key pressed and let
// go since the previous snapshot is the frame's key all the same.
void updateGUIInput();

} // namespace demogui
