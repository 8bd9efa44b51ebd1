/*
 * Keeps a queue of alerts whose front one is up, and turns clicks, keys and scripted answers into
 * a press of one of its buttons. Show, Press and Withdraw change the queue, then bring the
 * overlay, the log and the headless waiting timer into line with it. Answers that cannot press at
 * once are kept and taken one per run loop turn. Callbacks run after their alert has left the
 * queue, so they may show further alerts. All state is static and used without locks, so calls
 * belong on one thread.
 */
#include "platform/alerts/AlertView.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/host/HostDisplay.h"
#include "platform/host/RunLoop.h"
#include "platform/host/WindowEvents.h"

namespace Platform {

std::function<void()> AlertView::WaitingTick;

uint64_t AlertView::Show(Alert alert) {
    if (alert.Buttons.empty() || alert.Buttons.size() > 3)
        throw std::invalid_argument("an alert has one to three buttons");
    // Ids start at 1 and are not reused, so an alert that was not shown keeps 0.
    alert.Id = ++lastId_;
    const uint64_t id = alert.Id;
    shown_.push_back(std::move(alert));
    needsDraw_ = true;
    // Only an alert that finds the queue empty comes up now; a later one is logged by FrontChanged
    // when its turn comes.
    if (shown_.size() == 1) {
        HostDisplay::Overlay = &AlertView::Draw;
        LogFront();
        SchedulePendingAnswer();
    }
    UpdateWaiting();
    return id;
}

bool AlertView::Withdraw(uint64_t id) {
    const auto found = std::find_if(shown_.begin(), shown_.end(), [id](const Alert& a) { return a.Id == id; });
    if (found == shown_.end()) return false;
    const bool front = found == shown_.begin();
    if (front && HostDisplay::IsHeadless()) std::fprintf(stderr, "alert \"%s\": taken down\n", found->Title.c_str());
    // Erasing destroys the alert, so its callback is moved out first and called once the queue is
    // settled.
    const std::function<void()> withdrawn = std::move(found->Withdrawn);
    shown_.erase(found);
    if (front) FrontChanged();
    if (withdrawn) withdrawn();
    if (front && !shown_.empty()) SchedulePendingAnswer();
    return true;
}

// The front alert went: the next one comes up, or none is drawn.
void AlertView::FrontChanged() {
    needsDraw_ = true;
    if (shown_.empty()) HostDisplay::Overlay = nullptr;
    else LogFront();
    UpdateWaiting();
}

bool AlertView::Answer(int buttonIndex) {
    // Answers press in the order given: one given while kept answers wait goes behind them.
    if (shown_.empty() || !pending_.empty()) {
        // The index is not checked yet, because the alert it will meet may not be known; Press
        // checks it in its turn. True here means kept, not pressed.
        pending_.push_back(buttonIndex);
        if (!shown_.empty()) SchedulePendingAnswer();
        return true;
    }
    return Press(buttonIndex);
}

// The caller makes sure an alert is shown.
bool AlertView::Press(int buttonIndex) {
    const Alert& front = shown_.front();
    if (buttonIndex < 0 || size_t(buttonIndex) >= front.Buttons.size()) {
        std::fprintf(stderr, "alert \"%s\": no button %d (it has %zu)\n", front.Title.c_str(), buttonIndex,
                     front.Buttons.size());
        return false;
    }
    // The callback is moved out before pop_front destroys the alert; the reference above must not
    // be used after that.
    Callback done = std::move(shown_.front().Done);
    shown_.pop_front();
    FrontChanged();
    if (done) done(buttonIndex);
    // The callback may have shown the next alert; a kept answer presses it on a later turn.
    if (!shown_.empty()) SchedulePendingAnswer();
    return true;
}

// Headless, the log says what a player would see come up: the title, the message and the buttons.
void AlertView::LogFront() {
    if (shown_.empty() || !HostDisplay::IsHeadless()) return;
    const Alert& front = shown_.front();
    std::string buttons;
    for (const auto& b : front.Buttons) buttons += (buttons.empty() ? "" : " | ") + b;
    std::fprintf(stderr, "alert \"%s\": %s [%s]\n", front.Title.c_str(), front.Message.c_str(), buttons.c_str());
}

void AlertView::SchedulePendingAnswer() {
    // A non-zero answerCall_ means a turn is already booked, so at most one is outstanding.
    if (pending_.empty() || answerCall_ != 0) return;
    answerCall_ = RunLoop::Main().PerformAfter(0, [] {
        // Cleared first, since Press may book the next turn and would otherwise be turned away.
        answerCall_ = 0;
        // The alert may have been withdrawn since the booking; the answer then stays kept for the
        // next one.
        if (shown_.empty() || pending_.empty()) return;
        int index = pending_.front();
        pending_.pop_front();
        // A refused answer leaves the alert to the next kept one.
        if (!Press(index) && !shown_.empty()) SchedulePendingAnswer();
    });
}

void AlertView::UpdateWaiting() {
    // Safe to repeat: the timer is added or removed only when its state differs from what is
    // wanted.
    const bool wait = !shown_.empty() && HostDisplay::IsHeadless();
    if (wait && waitingTimer_ == 0) {
        waitingTimer_ = RunLoop::Main().AddRepeatingTimer(WaitingPeriodTicks, [] {
            if (WaitingTick) WaitingTick();
        });
    } else if (!wait && waitingTimer_ != 0) {
        RunLoop::Main().Invalidate(waitingTimer_);
        waitingTimer_ = 0;
    }
}

// Neither Done nor Withdrawn is called for the dropped alerts. The id count goes on, so an old id
// cannot name a newer alert.
void AlertView::Reset() {
    shown_.clear();
    pending_.clear();
    if (waitingTimer_ != 0) RunLoop::Main().Invalidate(waitingTimer_);
    if (answerCall_ != 0) RunLoop::Main().Invalidate(answerCall_);
    waitingTimer_ = answerCall_ = 0;
    HostDisplay::Overlay = nullptr;
}

int AlertView::ButtonForKey(int sdlKeycode) {
    if (shown_.empty()) return -1;
    const Alert& front = shown_.front();
    const int count = int(front.Buttons.size());
    if (sdlKeycode == SDLK_ESCAPE) return front.EscapeButton >= 0 && front.EscapeButton < count ? front.EscapeButton : 0;
    if (sdlKeycode == SDLK_RETURN || sdlKeycode == SDLK_KP_ENTER) return count > 1 ? 1 : 0;
    // With two buttons the 2 key gives -1, as the digit must be below the count.
    if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_2 && sdlKeycode - SDLK_0 < count) return sdlKeycode - SDLK_0;
    return -1;
}

bool AlertView::PumpWindow(GLView* view) {
    SDL_Event e;
    bool redraw = needsDraw_;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_MOUSEBUTTONUP: {
            if (e.button.button != SDL_BUTTON_LEFT || shown_.empty()) break;
            // The picture is laid out in drawable pixels, the mouse reports window units.
            int ww = 1, wh = 1, dw = 0, dh = 0;
            SDL_GetWindowSize(HostDisplay::Window(), &ww, &wh);
            SDL_GL_GetDrawableSize(HostDisplay::Window(), &dw, &dh);
            // With a window 800 wide and a drawable of 1600, a click at 300 lands on pixel 600.
            // The max keeps a zero window size from dividing.
            int button = ButtonAt(dw, dh, e.button.x * dw / std::max(ww, 1), e.button.y * dh / std::max(wh, 1));
            if (button >= 0) Answer(button);
            redraw = true;
            break;
        }
        case SDL_KEYDOWN: {
            // Auto-repeat is ignored, so holding a key does not also answer the alerts queued
            // behind.
            int button = e.key.repeat ? -1 : ButtonForKey(int(e.key.keysym.sym));
            if (button >= 0) Answer(button);
            redraw = true;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEMOTION:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_KEYUP: break;  // the alert is modal: nothing reaches the game
        // A window event may have changed or uncovered the picture, so it is redrawn as well as
        // passed on.
        case SDL_WINDOWEVENT: redraw = true; [[fallthrough]];
        default:
            if (!WindowEvents::Handle(e, nullptr, {})) return false;
            break;
        }
        // Once the last alert is gone, the remaining events stay in SDL's queue and are not
        // swallowed here.
        if (shown_.empty()) break;
    }
    if (redraw && view && !shown_.empty()) {
        HostDisplay::Present(*view);
        needsDraw_ = false;
    }
    return true;
}

}  // namespace Platform
