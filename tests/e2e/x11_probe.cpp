// x11_probe: what the end-to-end tests ask of the X server that xdotool cannot do.
//   x11_probe cursor         prints "hidden" when the pointer's cursor image has no visible
//                            pixel where it is now, else "visible"
//   x11_probe close WINDOW   asks WINDOW to close as a window manager does (WM_DELETE_WINDOW)

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int cursor(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
        std::fputs("x11_probe: no XFIXES extension\n", stderr);
        return 1;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) {
        std::fputs("x11_probe: no cursor image\n", stderr);
        return 1;
    }
    bool visible = false;
    for (int i = 0; i < image->width * image->height; ++i)
        if ((image->pixels[i] >> 24) & 0xff) visible = true;
    XFree(image);
    std::puts(visible ? "visible" : "hidden");
    return 0;
}

int close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(display, window, False, NoEventMask, &event)) {
        std::fputs("x11_probe: could not send the close request\n", stderr);
        return 1;
    }
    XSync(display, False);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("x11_probe: cannot open the display\n", stderr);
        return 1;
    }
    int rc = 2;
    if (argc == 2 && std::strcmp(argv[1], "cursor") == 0)
        rc = cursor(display);
    else if (argc == 3 && std::strcmp(argv[1], "close") == 0)
        rc = close(display, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
    else
        std::fputs("usage: x11_probe cursor | x11_probe close WINDOW\n", stderr);
    XCloseDisplay(display);
    return rc;
}
