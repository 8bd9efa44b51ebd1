#pragma once
// Frames put into an SDL window on X11 through shared memory (MIT-SHM), on a connection of its own. Two shared
// images take turns: an image is handed out for filling only once the X server has finished reading it (its
// completion event), and a frame is sent without waiting, so the server's copy runs beside the drawing of the
// next frame and no frame is shown half written. The image goes as it is, top row first: the server's copy of
// it is then a plain one (through a transform, say one turning the rows, it takes over twice as long).
// Needs a local X server with shared memory and a 24-bit BGRX visual; Open answers null without them (another
// video driver, a remote display), and the caller presents another way.
#include <cstddef>
#include <cstdint>
#include <memory>

struct SDL_Window;

namespace Platform {

class SharedImagePresenter {
public:
    // Null when the window's display cannot take shared images.
    static std::unique_ptr<SharedImagePresenter> Open(SDL_Window* window);
    // Waits for the images in flight, then frees the shared memory.
    ~SharedImagePresenter();
    SharedImagePresenter(const SharedImagePresenter&) = delete;
    SharedImagePresenter& operator=(const SharedImagePresenter&) = delete;

    // BGRX bytes, top row first; pitch in bytes is width x 4.
    struct Image {
        uint8_t* Pixels = nullptr;
        int Width = 0, Height = 0;
    };
    // The next image, of the given size (the images are remade when it changes), once the server is done with
    // it. Pixels is null when no shared memory can be had.
    Image Acquire(int width, int height);
    // Puts the acquired image into the window at (0, 0).
    void Send();
    // Waits until the server has put every image sent.
    void WaitAll();

private:
    struct Connection;
    explicit SharedImagePresenter(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> x_;
};

}  // namespace Platform
