/*
 * Runs an OpenGL ES view whose frames are drawn into a texture-backed frame buffer and handed to
 * HostDisplay by SwapBuffers. Run builds the buffer and calls OnLoad before it starts the timer;
 * each firing then updates, renders and calls AfterFiring. GL work goes to the one HostDisplay
 * context, so that must be open, and the code makes it current and binds the view's buffer before
 * drawing or reading. ReadPixels can trigger a further render when the last firing was clipped.
 */
#include "platform/host/GLView.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cmath>
#include <stdexcept>

#include "platform/host/HostClock.h"
#include "platform/host/HostDisplay.h"

namespace Platform {
namespace {

struct FramebufferApi {
    PFNGLGENFRAMEBUFFERSOESPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSOESPROC DeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFEROESPROC BindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DOESPROC FramebufferTexture2D = nullptr;
    // May stay null; CreateFrameBuffer then skips its completeness check.
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC CheckFramebufferStatus = nullptr;
};

// Looks the entry points up once, on first use, which needs an open display. If the lookup throws,
// the static stays uninitialised and the next call tries again.
const FramebufferApi& Api() {
    static FramebufferApi api = [] {
        FramebufferApi a;
        a.GenFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSOESPROC>(HostDisplay::GetProcAddress("glGenFramebuffersOES"));
        a.DeleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSOESPROC>(HostDisplay::GetProcAddress("glDeleteFramebuffersOES"));
        a.BindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFEROESPROC>(HostDisplay::GetProcAddress("glBindFramebufferOES"));
        a.FramebufferTexture2D = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DOESPROC>(HostDisplay::GetProcAddress("glFramebufferTexture2DOES"));
        a.CheckFramebufferStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSOESPROC>(HostDisplay::GetProcAddress("glCheckFramebufferStatusOES"));
        if (!a.GenFramebuffers || !a.BindFramebuffer || !a.FramebufferTexture2D)
            throw std::runtime_error("OpenGL ES: no frame-buffer objects (GL_OES_framebuffer_object)");
        return a;
    }();
    return api;
}

// Returns the time since last and moves last to now. A negative last means no earlier firing and
// gives 0; a step of 166,667 ticks gives 0.0166667 s.
double SecondsSince(int64_t& last) {
    int64_t now = HostClock::NowTicks();
    double seconds = last < 0 ? 0.0 : double(now - last) / HostClock::TicksPerSecond;
    last = now;
    return seconds;
}

}  // namespace

std::function<void(GLView&)> GLView::AfterFiring;
std::function<bool()> GLView::FillsFiring;

GLView::GLView(RectF frame) : View(frame) {}

GLView::~GLView() {
    // The timer's callback captures this, so it must go before the view does.
    Stop();
    // With the display closed, MakeCurrent would throw out of the destructor and end the program.
    if (framebuffer_ && HostDisplay::IsOpen()) {
        MakeCurrent();
        Api().DeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &colorTexture_);
    }
}

void GLView::CreateFrameBuffer() {
    // Comes first because it may change ContentsScale, which sets the size below: 320 x 480 at
    // scale 2 gives 640 x 960.
    ConfigureLayer();
    MakeCurrent();
    int width = int(std::lround(Bounds().Width * ContentsScale));
    int height = int(std::lround(Bounds().Height * ContentsScale));
    // An empty view still gets one pixel, since a zero-sized attachment makes a frame buffer
    // incomplete.
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    const auto& api = Api();
    if (!framebuffer_) api.GenFramebuffers(1, &framebuffer_);
    if (!colorTexture_) glGenTextures(1, &colorTexture_);
    // The texture binding is put back afterwards, as a layout can rebuild the buffer while the
    // game has its own texture bound.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, colorTexture_);
    // The default minifying filter expects mipmaps, which this texture lacks.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const auto format = GLenum(HostDisplay::ColorBufferFormat());
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    api.BindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer_);
    api.FramebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, colorTexture_, 0);
    if (api.CheckFramebufferStatus && api.CheckFramebufferStatus(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES)
        throw std::runtime_error("OpenGL ES: the colour buffer is incomplete");
    bufferWidth_ = width;
    bufferHeight_ = height;
    glViewport(0, 0, width, height);
}

void GLView::DestroyFrameBuffer() {
    if (!framebuffer_) return;
    MakeCurrent();
    Api().BindFramebuffer(GL_FRAMEBUFFER_OES, 0);
    Api().DeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &colorTexture_);
    // Zeroed names make a second call return at once and let CreateFrameBuffer generate new ones.
    framebuffer_ = 0;
    colorTexture_ = 0;
    bufferWidth_ = bufferHeight_ = 0;
}

int GLView::RenderbufferWidth() const { return bufferWidth_; }
int GLView::RenderbufferHeight() const { return bufferHeight_; }

void GLView::MakeCurrent() { HostDisplay::Context().MakeCurrent(); }

void GLView::BindFrameBuffer() {
    if (framebuffer_) Api().BindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer_);
}

void GLView::SwapBuffers() {
    // Bound before Compose so that what it draws lands in this view's buffer.
    BindFrameBuffer();
    if (HostDisplay::Compose) HostDisplay::Compose(*this);
    HostDisplay::Present(*this);
}

std::vector<uint8_t> GLView::ReadPixels() const {
    auto* self = const_cast<GLView*>(this);
    self->MakeCurrent();
    self->BindFrameBuffer();
    if (!lastFiringFilled_) {
        self->OnRenderFrame(0.0);
        // Marks the buffer as filled, so reading again does not redraw.
        self->lastFiringFilled_ = true;
        self->MakeCurrent();
        self->BindFrameBuffer();
    }
    std::vector<uint8_t> pixels = ReadBoundPixels(bufferWidth_, bufferHeight_);
    // An opaque layer shows no alpha: the screen shows the colours as they are.
    if (LayerOpaque)
        for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return pixels;
}

void GLView::LayoutSubviews() {
    // A turned or resized view gets a colour buffer of its new size.
    if (!framebuffer_) return;
    DestroyFrameBuffer();
    CreateFrameBuffer();
}

void GLView::Run(double rate) {
    // Without this, a second Run would lose the old timer's id and leave it firing.
    Stop();
    // Adding 0.5 rounds to the nearest tick: a rate of 60 gives 166,667.
    periodTicks_ = int64_t(10'000'000.0 / rate + 0.5);
    CreateFrameBuffer();
    OnLoad();
    lastUpdate_ = lastRender_ = -1;
    timer_ = RunLoop::Main().AddRepeatingTimer(periodTicks_, [this] { Fire(); });
}

void GLView::Stop() {
    if (!timer_) return;
    RunLoop::Main().Invalidate(timer_);
    timer_ = 0;
}

void GLView::Fire() {
    OnUpdateFrame(SecondsSince(lastUpdate_));
    MakeCurrent();
    BindFrameBuffer();
    const bool fill = !FillsFiring || FillsFiring();
    if (!fill) {
        // An empty scissor rectangle rejects every fragment and clear, so the buffer keeps its
        // earlier pixels.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 0, 0);
    }
    // Update and render keep separate time stamps, so each handler gets the time since its own
    // last call.
    OnRenderFrame(SecondsSince(lastRender_));
    if (!fill) glDisable(GL_SCISSOR_TEST);
    lastFiringFilled_ = fill;
    if (AfterFiring) AfterFiring(*this);
}

}  // namespace Platform
