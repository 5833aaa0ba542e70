// Sends close requests (WM_DELETE_WINDOW, as a window manager does for the
// close box) to one window, all in a single flush: the way a double click on
// the close box reaches a program that is busy.
//
// Usage: send_close_requests WINDOW-ID COUNT

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WINDOW-ID COUNT\n", argv[0]);
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const int count = std::atoi(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    request.xclient.data.l[1] = CurrentTime;
    for (int i = 0; i < count; ++i)
        XSendEvent(display, window, False, NoEventMask, &request);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}
