#pragma once
// The native alert stand-in: a title, a message and up to three buttons (index 0 the cancel button, 1 and 2
// the others in order). The shown alert waits until a button is pressed and then reports its index; alerts
// shown while one waits queue behind it and come up in turn.
//
// In a window the front alert is drawn over the game's last frame and answered by a click on a button or
// by the keyboard: Escape presses the alert's Escape button (the cancel button unless the alert names
// another: one whose cancel button acts, say spends, names the button that leaves things as they are),
// Enter the first other button (the cancel button when it is alone), the digit keys 0, 1 and 2 that
// button. Headless an alert is answered by scripted answers (`Answer`): an answer given while no alert is
// shown is kept for the next one. While an alert waits
// headless, a timer of the frame period keeps ticking `WaitingTick`, so scripted frames keep counting; each
// alert is logged (title, message, buttons) as it comes up. An alert may be taken down unanswered (Withdraw), as
// the platform's dismissal does: its question no longer stands.
//
// The box grows with its message to the window's height; what is longer still is cut, not scrolled.
// What it does not do: no animation, no text fields, no alert styles.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

union SDL_Event;

namespace Platform {

class GLView;

class AlertView {
public:
    using Callback = std::function<void(int buttonIndex)>;
    // 1/60 s in 100 ns ticks: the waiting timer's period.
    static constexpr int64_t WaitingPeriodTicks = 166667;

    struct Alert {
        std::string Title;
        std::string Message;
        std::vector<std::string> Buttons;  // [0] the cancel button
        Callback Done;
        int EscapeButton = 0;  // the button Escape presses; one the alert does not have is the cancel button
        // Called, in place of Done, when the alert is taken down unanswered.
        std::function<void()> Withdrawn = nullptr;
        uint64_t Id = 0;  // given by Show
    };

    // Shows (or queues) the alert; its id. Fewer than one or more than three buttons is an std::invalid_argument.
    static uint64_t Show(Alert alert);
    // Takes the alert of that id down (shown or queued) without pressing a button: its Withdrawn is called and the
    // next alert comes up. False when it is not there (answered already).
    static bool Withdraw(uint64_t id);
    static bool IsShown() { return !shown_.empty(); }
    // The front alert; only while one is shown.
    static const Alert& Current() { return shown_.front(); }
    static size_t ShownCount() { return shown_.size(); }

    // Presses a button of the front alert: it goes, then its callback runs. With no alert shown the
    // answer is kept for the next alert (it is then pressed on the next turn of the main run loop); answers
    // press in the order given, so one given while kept ones wait is kept behind them.
    // An index the front alert has no button for is refused (false) and logged; the alert stays.
    static bool Answer(int buttonIndex);
    static size_t PendingAnswers() { return pending_.size(); }

    // Headless: called at every tick of the waiting timer (the host counts a frame).
    static std::function<void()> WaitingTick;

    // Window: handles the pending window events while an alert is shown (clicks and keys go to the alert,
    // lifecycle events to the application) and redraws the view with the alert over it. Returns false when
    // the window was closed.
    static bool PumpWindow(GLView* view);
    // The button under a window pixel of a window of the given size, or -1.
    static int ButtonAt(int windowWidth, int windowHeight, int x, int y);
    // The button a key presses (SDL key code), or -1.
    static int ButtonForKey(int sdlKeycode);

    // Drops every alert, answer and timer (tests).
    static void Reset();

    // The box and the button rectangles for a window size, in window pixels.
    struct Layout {
        int X, Y, Width, Height;
        struct Rect {
            int X, Y, Width, Height;
        };
        std::vector<Rect> Buttons;
    };
    // The box has room for messageLines lines of message (at least four, at most what the window holds).
    static Layout LayoutFor(int windowWidth, int windowHeight, size_t buttonCount, size_t messageLines = 0);
    // The message as the box in a window of that size shows it: wrapped to its width, and cut (" ...") past
    // the lines the window holds.
    static std::vector<std::string> MessageLinesFor(const std::string& message, int windowWidth, int windowHeight);

private:
    static void Draw(int windowWidth, int windowHeight);
    static void UpdateWaiting();
    static bool Press(int buttonIndex);
    static void LogFront();
    static void SchedulePendingAnswer();

    static void FrontChanged();

    static inline std::deque<Alert> shown_;
    static inline uint64_t lastId_ = 0;
    static inline std::deque<int> pending_;
    static inline uint64_t waitingTimer_ = 0;
    static inline uint64_t answerCall_ = 0;
    static inline bool needsDraw_ = false;
};

}  // namespace Platform
