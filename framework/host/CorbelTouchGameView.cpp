/*
 * Drives the game from the GL view's frame callbacks. Each update frame feeds its measured time to
 * the game's timer, which calls back into RunUpdate for as many steps as are due; each render
 * frame draws with a clock of its own. The first run also creates the device and initializes the
 * game. Pausing stops the loop but keeps the frame buffer, and a static flag shared with Game
 * marks pauses made for a modal view. Touch batches are mapped to logical positions and passed on
 * under one lock.
 */
#include "framework/host/CorbelTouchGameView.h"

#include <cmath>

#include "framework/graphics/GraphicsDevice.h"
#include "framework/host/CorbelTouchGameViewController.h"
#include "framework/host/Game.h"
#include "framework/host/GraphicsDeviceManager.h"
#include "framework/input/TouchPanel.h"
#include "platform/host/Window.h"

namespace Corbel::Framework {

namespace {
using Input::Touch::TouchPanel;
}  // namespace

// The lambdas reach the touch panel only when called, so building this static does not depend on
// the panel's own statics being ready.
CorbelTouchGameView::TouchTarget CorbelTouchGameView::Touches{
    [] { TouchPanel::TouchLock.lock(); }, [] { TouchPanel::TouchLock.unlock(); },
    [](int id, int x, int y, double time) { TouchPanel::TouchPressed(id, x, y, time); },
    [](int id, int x, int y, double time) { TouchPanel::TouchMoved(id, x, y, time); },
    [](int id, int x, int y, bool cancelled, double time) { TouchPanel::TouchReleased(id, x, y, cancelled, time); }};

// The timer belongs to the game, so the handler that captures this view has to be removed again in
// the destructor, and the game must still be alive then.
CorbelTouchGameView::CorbelTouchGameView(Game* game, GraphicsDeviceManager* manager, const FrameRect& frame)
    : Platform::GLView({frame.X, frame.Y, frame.Width, frame.Height}), game_(game), manager_(manager), frame_(frame) {
    MultipleTouchEnabled = true;
    if (game_) {
        game_->Window().SetClientBoundsSilently(
            Rectangle(int(frame.X), int(frame.Y), int(frame.Width), int(frame.Height)));
        game_->Timer().UpdateHandler = [this](TimeSpan step) { RunUpdate(step); };
    }
}

CorbelTouchGameView::~CorbelTouchGameView() {
    Stop();
    if (game_) game_->Timer().UpdateHandler = nullptr;
}

// The result is never negative: 0.0625 s is 62.5 ms and becomes 62 ms, while -0.5 s becomes zero.
TimeSpan CorbelTouchGameView::ToMilliseconds(double seconds) {
    double ms = std::nearbyint(seconds * 1000.0);
    if (!(ms >= 0.0)) return TimeSpan::Zero();  // NaN and negative readings count as no time
    // Infinity passes the check above; without this cap its cast to int64_t would be undefined.
    if (ms > 1e12) ms = 1e12;
    return TimeSpan(int64_t(ms) * TimeSpan::TicksPerMillisecond);
}

Point CorbelTouchGameView::PointSize() const { return Point(int(frame_.Width), int(frame_.Height)); }

void CorbelTouchGameView::ConfigureLayer() {
    LayerOpaque = true;
    float scale = Platform::Screen::MainScale();
    if (scale != 1.0f) ContentsScale = scale;
}

void CorbelTouchGameView::CreateFrameBuffer() {
    // While paused the existing buffer is neither rebuilt here nor released in DestroyFrameBuffer.
    if (paused_) return;
    GLView::CreateFrameBuffer();
    Point previous = backingSize_;
    backingSize_ = Point(RenderbufferWidth(), RenderbufferHeight());
    // A view turned by the platform gets a buffer of the turned size; the device's viewport follows it.
    if (manager_ && manager_->GraphicsDevice() && previous != backingSize_)
        manager_->GraphicsDevice()->OrientationManager().SetBackingSize(backingSize_.X, backingSize_.Y);
}

void CorbelTouchGameView::DestroyFrameBuffer() {
    if (!paused_) GLView::DestroyFrameBuffer();
}

// Past the base call this acts only inside StartRunning. The device has to come before
// InitializeGame, because Game::Initialize loads content only when a device exists.
void CorbelTouchGameView::OnLoad() {
    GLView::OnLoad();
    if (!firstRun_) return;
    if (manager_) manager_->CreateDevice(this);
    if (game_) {
        game_->InitializeGame();
        // The first frame is drawn at once, one target step into draw time, before the timer has
        // run an update from here.
        drawTime_.Advance(game_->Timer().TargetElapsedTime());
        game_->DrawFrame(drawTime_);
    }
}

void CorbelTouchGameView::OnUpdateFrame(double seconds) {
    GLView::OnUpdateFrame(seconds);
    if (game_) game_->Timer().Tick(ToMilliseconds(seconds));
}

// The clock moves first, so the time the game sees already includes this step. No null check is
// needed, as the handler is installed only when there is a game.
void CorbelTouchGameView::RunUpdate(TimeSpan step) {
    updateTime_.Advance(step);
    game_->Update(updateTime_);
}

// Draw time grows by the measured time of the frame, unlike update time, which grows only by the
// steps the timer runs. The two clocks can therefore differ.
void CorbelTouchGameView::OnRenderFrame(double seconds) {
    GLView::OnRenderFrame(seconds);
    MakeCurrent();
    if (game_) {
        drawTime_.Advance(ToMilliseconds(seconds));
        game_->DrawFrame(drawTime_);
    }
}

// The flag covers just this one Run call, so a load during a later Resume does not initialize the
// game again.
void CorbelTouchGameView::StartRunning() {
    firstRun_ = true;
    RunAtGameRate();
    firstRun_ = false;
}

// Run takes a rate, so the step is inverted: 0.02 s gives 50 per second. It needs a game; the
// timer refuses steps of zero or less, which keeps the divisor positive.
void CorbelTouchGameView::RunAtGameRate() { Run(1.0 / game_->TargetElapsedTime().TotalSeconds()); }

// The flag is set before Stop, and Resume clears it only after Run, so frame buffer calls made
// inside either one are ignored and the buffer survives the pause.
void CorbelTouchGameView::Pause() {
    paused_ = true;
    Stop();
}

void CorbelTouchGameView::Resume() {
    RunAtGameRate();
    paused_ = false;
}

// The flag makes Game leave the view alone when the application enters the background or
// foreground, so it cannot resume beneath the modal view.
void CorbelTouchGameView::PauseForModalView() {
    Game::ViewPausedByModal = true;
    Pause();
}

void CorbelTouchGameView::PauseGame() { PauseForModalView(); }

// Unlike ResumeGame, this also replays the end of a rotation, so that a controller which lays out
// the view there does so again.
void CorbelTouchGameView::ResumeAfterModalView() {
    Game::ViewPausedByModal = false;
    Resume();
    if (auto* c = GraphicsDeviceManager::CurrentViewController) c->DidRotateFromInterfaceOrientation(Platform::OrientationPortrait);
}

void CorbelTouchGameView::ResumeGame() {
    Game::ViewPausedByModal = false;
    Resume();
}

// A zero step repeats the current draw time, so the extra frame does not move the game's clock
// forward.
void CorbelTouchGameView::RedrawNow() {
    if (!game_) return;
    drawTime_.Advance(TimeSpan::Zero());
    game_->DrawFrame(drawTime_);
}

void CorbelTouchGameView::SetBounds(Platform::RectF bounds) {
    if (!Rotating) GLView::SetBounds(bounds);
}

void CorbelTouchGameView::SetCenter(float x, float y) {
    if (!Rotating) GLView::SetCenter(x, y);
}

void CorbelTouchGameView::SetTransform(int quarterTurns) {
    if (!Rotating) GLView::SetTransform(quarterTurns);
}

// The lock is held across the whole batch, since HandleTouch takes none itself.
void CorbelTouchGameView::ProcessTouches(const std::vector<Platform::Touch>& touches) {
    if (Touches.Lock) Touches.Lock();
    // Released on every way out, so a throwing touch handler cannot leave the panel locked.
    struct Release {
        ~Release() {
            if (Touches.Unlock) Touches.Unlock();
        }
    } release;
    for (const auto& t : touches) HandleTouch(t);
}

void CorbelTouchGameView::HandleTouch(const Platform::Touch& touch) {
    const int id = int(uint32_t(touch.Handle));
    // The first id seen is tracked and other ids are dropped until it ends or is cancelled: with 7
    // tracked, a press of 9 goes no further.
    if (singleTouchMode_) {
        if (trackedTouch_ != -1 && trackedTouch_ != id) return;
        if (trackedTouch_ == -1) trackedTouch_ = id;
    }
    float fx, fy;
    LocationInView(touch, fx, fy);
    // Truncate towards zero; positions off any sane screen are clamped first.
    auto trunc = [](float v) { return std::isfinite(v) ? int(std::fmax(-1e6f, std::fmin(1e6f, v))) : 0; };
    int x = trunc(fx), y = trunc(fy);
    // Without smooth rotation the GL content is turned inside the view, so the position has to be
    // mapped the same way. With it the platform turns the view and the position already fits.
    if (!GraphicsDeviceManager::UseSmoothRotation && manager_ && manager_->GraphicsDevice()) {
        Point p = manager_->GraphicsDevice()->OrientationManager().TransformTouch(x, y);
        x = p.X, y = p.Y;
    }
    const double time = touch.Time >= 0.0 ? touch.Time : Input::Touch::TouchLocation::NoTime;
    switch (touch.Phase) {
    case Platform::TouchPhase::Began:
        if (Touches.Pressed) Touches.Pressed(id, x, y, time);
        break;
    case Platform::TouchPhase::Moved:
        if (Touches.Moved) Touches.Moved(id, x, y, time);
        break;
    case Platform::TouchPhase::Stationary: break;
    case Platform::TouchPhase::Ended:
    case Platform::TouchPhase::Cancelled:
        if (Touches.Released) Touches.Released(id, x, y, touch.Phase == Platform::TouchPhase::Cancelled, time);
        if (singleTouchMode_) trackedTouch_ = -1;
        break;
    }
}

}  // namespace Corbel::Framework
