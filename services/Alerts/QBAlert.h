#pragma once
// Native alerts: up to three buttons, the game's frame loop stopped while one is shown (also across a trip
// to the background and back), the pressed button reported to the callback (0 the cancel button, 1 and 2
// the other buttons in order). A null callback only restarts the frame loop. In a window Escape presses the
// cancel button, or the escape button given: an alert whose cancel button acts (spends, leaves the screen)
// gives the button that does nothing, so Escape never acts. An alert whose question no longer stands is taken
// down unanswered (Withdraw): its callback is not called, and the frame loop goes on.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Quenby::UI::Alerts {

using QBAlertCallback = std::function<void(int buttonIndex)>;

class QBAlert {
public:
    // No other buttons when the first other title is absent (the second is then ignored). Each returns the alert's id.
    static uint64_t Show(QBAlertCallback callback, const std::string& title, const std::string& message,
                     const std::string& cancelTitle, const std::optional<std::string>& firstOtherTitle,
                     const std::optional<std::string>& secondOtherTitle, int escapeButton = 0);
    static uint64_t ShowWithButton(QBAlertCallback callback, const std::string& title, const std::string& message,
                               const std::string& cancelTitle, const std::optional<std::string>& otherTitle,
                               int escapeButton = 0);
    static uint64_t ShowSimple(QBAlertCallback callback, const std::string& title, const std::string& message,
                           const std::string& cancelTitle);
    // Takes the alert down unanswered, when it is still there.
    static void Withdraw(uint64_t id);
};

}  // namespace Quenby::UI::Alerts
