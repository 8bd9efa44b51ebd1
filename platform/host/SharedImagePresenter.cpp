#include "platform/host/SharedImagePresenter.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <array>

// Last: Xlib's macros (None, Status, Bool, ...) would clash with other names; this file is compiled alone.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace Platform {
namespace {

// Set by the handler while an attach is tried: a remote server refuses the segment with an error.
bool attachRefused = false;

int NoteAttachError(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

}  // namespace

struct SharedImagePresenter::Connection {
    struct Slot {
        XShmSegmentInfo segment{};
        XImage* image = nullptr;
        bool inFlight = false;  // the server may still read it
    };

    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    int completionEvent = 0;
    std::array<Slot, 2> slots;
    int width = 0, height = 0;
    int next = 0;  // the slot Acquire hands out
    bool acquired = false;

    ~Connection() {
        FreeSlots();
        if (gc) XFreeGC(display, gc);
        if (display) XCloseDisplay(display);
    }

    // Reads events until the slot is no longer in flight.
    void WaitFor(Slot& slot) {
        while (slot.inFlight) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != completionEvent) continue;
            const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
            for (auto& s : slots)
                if (s.image && s.segment.shmseg == done.shmseg) s.inFlight = false;
        }
    }

    void FreeSlots() {
        for (auto& s : slots) WaitFor(s);
        for (auto& s : slots) {
            if (s.image) {
                XShmDetach(display, &s.segment);
                s.image->data = nullptr;
                XDestroyImage(s.image);
            }
            if (s.segment.shmaddr) shmdt(s.segment.shmaddr);
            s = Slot{};
        }
        if (display) XSync(display, False);
        width = height = 0;
        acquired = false;
    }

    bool MakeSlot(Slot& s, int w, int h) {
        s.image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &s.segment, unsigned(w),
                                  unsigned(h));
        if (!s.image) return false;
        if (s.image->bits_per_pixel != 32 || s.image->bytes_per_line != w * 4) {
            XDestroyImage(s.image);
            s.image = nullptr;
            return false;
        }
        s.segment.shmid = shmget(IPC_PRIVATE, size_t(w) * size_t(h) * 4, IPC_CREAT | 0600);
        if (s.segment.shmid < 0) {
            XDestroyImage(s.image);
            s.image = nullptr;
            return false;
        }
        void* address = shmat(s.segment.shmid, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) {
            shmctl(s.segment.shmid, IPC_RMID, nullptr);
            XDestroyImage(s.image);
            s.image = nullptr;
            s.segment = {};
            return false;
        }
        s.segment.shmaddr = s.image->data = static_cast<char*>(address);
        s.segment.readOnly = True;
        attachRefused = false;
        XSync(display, False);
        auto* previous = XSetErrorHandler(NoteAttachError);
        XShmAttach(display, &s.segment);
        XSync(display, False);
        XSetErrorHandler(previous);
        // Marked for removal now: the segment goes when both sides detach, even if this program dies.
        shmctl(s.segment.shmid, IPC_RMID, nullptr);
        if (attachRefused) {
            shmdt(s.segment.shmaddr);
            s.image->data = nullptr;
            XDestroyImage(s.image);
            s = Slot{};
            return false;
        }
        return true;
    }

    bool MakeSlots(int w, int h) {
        for (auto& s : slots)
            if (!MakeSlot(s, w, h)) {
                FreeSlots();
                return false;
            }
        width = w;
        height = h;
        next = 0;
        return true;
    }
};

std::unique_ptr<SharedImagePresenter> SharedImagePresenter::Open(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    auto x = std::make_unique<Connection>();
    // A connection of its own: the completion events are never taken by SDL's event pump.
    x->display = XOpenDisplay(DisplayString(info.info.x11.display));
    if (!x->display) return nullptr;
    x->window = info.info.x11.window;
    if (!XShmQueryExtension(x->display)) return nullptr;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x->display, x->window, &attributes)) return nullptr;
    x->visual = attributes.visual;
    x->depth = attributes.depth;
    // The bytes glReadPixels gives as GL_BGRA_EXT, the fourth unused (a window with alpha would show the game's).
    if (ImageByteOrder(x->display) != LSBFirst || x->visual->red_mask != 0xff0000 ||
        x->visual->green_mask != 0xff00 || x->visual->blue_mask != 0xff || x->depth != 24)
        return nullptr;
    x->gc = XCreateGC(x->display, x->window, 0, nullptr);
    x->completionEvent = XShmGetEventBase(x->display) + ShmCompletion;
    // A trial pair: a server that refuses the memory (another machine's) is found now.
    if (!x->MakeSlots(1, 1)) return nullptr;
    return std::unique_ptr<SharedImagePresenter>(new SharedImagePresenter(std::move(x)));
}

SharedImagePresenter::SharedImagePresenter(std::unique_ptr<Connection> connection) : x_(std::move(connection)) {}

SharedImagePresenter::~SharedImagePresenter() = default;

SharedImagePresenter::Image SharedImagePresenter::Acquire(int width, int height) {
    auto& x = *x_;
    if (width < 1 || height < 1) return {};
    if ((width != x.width || height != x.height) && !(x.FreeSlots(), x.MakeSlots(width, height))) return {};
    auto& slot = x.slots[size_t(x.next)];
    x.WaitFor(slot);
    x.acquired = true;
    return {reinterpret_cast<uint8_t*>(slot.segment.shmaddr), x.width, x.height};
}

void SharedImagePresenter::Send() {
    auto& x = *x_;
    if (!x.acquired) return;
    auto& slot = x.slots[size_t(x.next)];
    // The put's completion event comes once the server has read the slot.
    XShmPutImage(x.display, x.window, x.gc, slot.image, 0, 0, 0, 0, unsigned(x.width), unsigned(x.height), True);
    XFlush(x.display);
    slot.inFlight = true;
    x.acquired = false;
    x.next = 1 - x.next;
}

void SharedImagePresenter::WaitAll() {
    for (auto& slot : x_->slots) x_->WaitFor(slot);
}

}  // namespace Platform

