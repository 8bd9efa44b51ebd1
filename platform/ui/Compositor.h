#pragma once
// Puts the top window's view tree over the game: the tree is drawn with Cairo into an RGBA picture of the
// screen (portrait, at the game buffer's resolution) when it changed, uploaded as an OpenGL ES 1.1
// texture and drawn over the game view's colour buffer before each present, turned to the interface
// orientation. Touches and keys from the host go to the tree first (Window.h); what it does not take goes
// on to the game.
#include <cstdint>
#include <vector>

namespace Platform {
class GLView;
}

namespace Platform::UI {

class Compositor {
public:
    // Hooks the compositor and the input routing into the host (idempotent).
    static void Install();
    static void Uninstall();
    static bool IsInstalled();

    // Draws the tree over the view's bound colour buffer (the host's present hook calls it).
    static void CompositeOver(const GLView& view);
    // How many times the tree was drawn anew (it is drawn only when it changed).
    static uint64_t RenderCount();

    // The tree drawn now as straight-alpha RGBA8, top row first, portrait, pixelsPerPoint pixels a point.
    static std::vector<uint8_t> RenderRgba(float pixelsPerPoint, int& width, int& height);

    // Drops the texture (the GL context is going away).
    static void ReleaseTexture();
};

}  // namespace Platform::UI
