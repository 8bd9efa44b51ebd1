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
#include <X11/extensions/Xrender.h>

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
        Pixmap pixmap = 0;
        Picture picture = 0;
        bool bottomUp = false;  // the transform set on picture
        bool inFlight = false;  // the server may still read it
    };

    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    XRenderPictFormat* format = nullptr;
    Picture windowPicture = 0;
    Pixmap fence = 0;  // 1 x 1, target of the put whose completion says a slot is read
    GC fenceGc = nullptr;
    int completionEvent = 0;
    std::array<Slot, 2> slots;
    int width = 0, height = 0;
    int next = 0;  // the slot Acquire hands out
    bool acquired = false;

    ~Connection() {
        FreeSlots();
        if (fenceGc) XFreeGC(display, fenceGc);
        if (fence) XFreePixmap(display, fence);
        if (windowPicture) XRenderFreePicture(display, windowPicture);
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
            if (s.picture) XRenderFreePicture(display, s.picture);
            if (s.pixmap) XFreePixmap(display, s.pixmap);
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
        s.segment.readOnly = False;  // shared pixmaps need a writable attachment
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
        s.pixmap = XShmCreatePixmap(display, window, s.segment.shmaddr, &s.segment, unsigned(w), unsigned(h),
                                    unsigned(depth));
        s.picture = XRenderCreatePicture(display, s.pixmap, format, 0, nullptr);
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

    // The picture's rows read bottom up (source y = height - y) or as they are.
    void SetBottomUp(Slot& s, bool bottomUp) {
        if (s.bottomUp == bottomUp) return;
        XTransform t{};
        t.matrix[0][0] = XDoubleToFixed(1);
        t.matrix[1][1] = XDoubleToFixed(bottomUp ? -1 : 1);
        t.matrix[1][2] = XDoubleToFixed(bottomUp ? height : 0);
        t.matrix[2][2] = XDoubleToFixed(1);
        XRenderSetPictureTransform(display, s.picture, &t);
        s.bottomUp = bottomUp;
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
    int major = 0, minor = 0, eventBase = 0, errorBase = 0;
    Bool pixmaps = False;
    if (!XShmQueryVersion(x->display, &major, &minor, &pixmaps) || !pixmaps ||
        XShmPixmapFormat(x->display) != ZPixmap || !XRenderQueryExtension(x->display, &eventBase, &errorBase))
        return nullptr;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x->display, x->window, &attributes)) return nullptr;
    x->visual = attributes.visual;
    x->depth = attributes.depth;
    // The bytes glReadPixels gives as GL_BGRA_EXT, the fourth unused (a window with alpha would show the game's).
    if (ImageByteOrder(x->display) != LSBFirst || x->visual->red_mask != 0xff0000 ||
        x->visual->green_mask != 0xff00 || x->visual->blue_mask != 0xff || x->depth != 24)
        return nullptr;
    x->format = XRenderFindVisualFormat(x->display, x->visual);
    if (!x->format) return nullptr;
    x->windowPicture = XRenderCreatePicture(x->display, x->window, x->format, 0, nullptr);
    x->fence = XCreatePixmap(x->display, x->window, 1, 1, unsigned(x->depth));
    x->fenceGc = XCreateGC(x->display, x->fence, 0, nullptr);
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

void SharedImagePresenter::Send(bool bottomUp) {
    auto& x = *x_;
    if (!x.acquired) return;
    auto& slot = x.slots[size_t(x.next)];
    x.SetBottomUp(slot, bottomUp);
    XRenderComposite(x.display, PictOpSrc, slot.picture, 0, x.windowPicture, 0, 0, 0, 0, 0, 0, unsigned(x.width),
                     unsigned(x.height));
    // Requests run in order: this put's completion comes once the composite has read the slot.
    XShmPutImage(x.display, x.fence, x.fenceGc, slot.image, 0, 0, 0, 0, 1, 1, True);
    XFlush(x.display);
    slot.inFlight = true;
    x.acquired = false;
    x.next = 1 - x.next;
}

void SharedImagePresenter::WaitAll() {
    for (auto& slot : x_->slots) x_->WaitFor(slot);
}

}  // namespace Platform

