// Asks an X window to close the way a window manager's close box does, by
// sending it WM_DELETE_WINDOW:  x11close WINDOW-ID
#include "wmdelete.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: x11close WINDOW-ID\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11close: cannot open display\n");
        return 1;
    }
    sendDeleteWindow(display, std::strtoul(argv[1], nullptr, 0));
    XCloseDisplay(display);
    return 0;
}
