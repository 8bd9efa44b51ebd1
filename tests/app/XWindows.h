#pragma once
// Windows of a real X server (Xvfb) as the window tests find them: by title, whatever encoding the title is in.
// Include last: Xlib's macros (None, Status, ...) would clash with other names.
#include <cstring>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace AppTest {

// The first window below w (depth first) with the given title (WM_NAME, as STRING or UTF8_STRING), or 0.
inline Window FindWindow(Display* display, Window w, const char* title) {
    XTextProperty name{};
    if (XGetWMName(display, w, &name) && name.value) {
        const bool same = name.nitems == std::strlen(title) && std::memcmp(name.value, title, name.nitems) == 0;
        XFree(name.value);
        if (same) return w;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = FindWindow(display, children[i], title);
    if (children) XFree(children);
    return found;
}

}  // namespace AppTest
