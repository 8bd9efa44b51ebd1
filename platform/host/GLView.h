#pragma once
// The OpenGL ES view base: an RGBA8 colour buffer (a frame-buffer object on the host's ES 1.1 context),
// make-current and present, a load notification, and a frame loop on a repeating main-run-loop timer.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/host/RunLoop.h"
#include "platform/host/View.h"

namespace Platform {

class GLView : public View {
public:
    explicit GLView(RectF frame);
    ~GLView() override;

    // Layer settings, applied by ConfigureLayer before the frame buffer is made.
    bool LayerOpaque = false;
    float ContentsScale = 1.0f;

    // Creates the colour buffer at bounds x contents scale pixels, bound as the current frame buffer.
    virtual void CreateFrameBuffer();
    virtual void DestroyFrameBuffer();
    virtual void ConfigureLayer() {}
    void MakeCurrent();
    // Binds the colour buffer and presents it.
    void SwapBuffers();

    // Timer period ticks = (int64)(10,000,000 / rate + 0.5); creates the frame buffer, raises OnLoad, starts
    // the timer. The first firing after every Run reports 0 s to both handlers.
    void Run(double rate);
    void Stop();
    bool IsRunning() const { return timer_ != 0; }
    int64_t PeriodTicks() const { return periodTicks_; }

    // Size of the colour render buffer, read back from OpenGL (0 when none exists).
    int RenderbufferWidth() const;
    int RenderbufferHeight() const;
    bool HasFrameBuffer() const { return framebuffer_ != 0; }
    // RGBA8 pixels of the colour buffer, top row first; alpha 255 throughout when the layer is opaque. When the
    // last firing was not filled (FillsFiring), the frame is drawn again first, filled, with no time passing.
    std::vector<uint8_t> ReadPixels() const;
    uint32_t ColorTexture() const { return colorTexture_; }

    void LayoutSubviews() override;

    // Called after each timer firing has rendered (the host counts frames and takes screenshots).
    static std::function<void(GLView&)> AfterFiring;
    // Asked before each firing draws. An answer of false clips that firing's drawing away: the game draws as
    // ever, but no pixel is filled (headless, a frame no one looks at costs the software renderer nothing).
    // Unset, every firing is filled.
    static std::function<bool()> FillsFiring;
    bool LastFiringFilled() const { return lastFiringFilled_; }

protected:
    virtual void OnLoad() {}
    virtual void OnUpdateFrame(double seconds) {}
    virtual void OnRenderFrame(double seconds) {}

private:
    void Fire();
    void BindFrameBuffer();

    RunLoop::TimerId timer_ = 0;
    int64_t periodTicks_ = 0;
    int64_t lastUpdate_ = -1;
    int64_t lastRender_ = -1;
    uint32_t framebuffer_ = 0;
    uint32_t colorTexture_ = 0;
    int bufferWidth_ = 0;
    int bufferHeight_ = 0;
    bool lastFiringFilled_ = true;
};

}  // namespace Platform
