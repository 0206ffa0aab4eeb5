#pragma once
// One window message, as the window procedure sees it. The platform layer turns its
// native events into these; tests build them by hand.

namespace democore {

struct WindowEvent {
    enum class Type {
        None,
        Quit,        // posted by Close; ends the frame loop
        Close,       // the user closed the window
        Size,        // restored or resized: width, height are the client size
        Minimize,
        KeyDown,     // key = virtual-key code
        KeyUp,
        SysKeyDown,  // a system key (F10) that the procedure swallows
        MouseMove,   // x, y client coordinates
        LButtonDown,
        LButtonUp,
        RButtonDown,
        RButtonUp,
        Wheel,       // wheelDelta: 120 per notch, positive away from the user
        Other,
    };
    Type type = Type::None;
    int key = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int wheelDelta = 0;
    int code = 0; // the quit code
};

} // namespace democore
