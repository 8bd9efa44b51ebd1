/*
 * Builds a platform alert, pauses the game and shows it; the other two show functions only fill in
 * Show's arguments. The game resumes through one of two ways out, a pressed button or a
 * withdrawal.
 */
#include "services/Alerts/QBAlert.h"

#include "framework/host/CorbelTouchGameView.h"
#include "framework/host/GraphicsDeviceManager.h"
#include "platform/alerts/AlertView.h"

namespace Quenby::UI::Alerts {

uint64_t QBAlert::Show(QBAlertCallback callback, const std::string& title, const std::string& message,
                   const std::string& cancelTitle, const std::optional<std::string>& firstOtherTitle,
                   const std::optional<std::string>& secondOtherTitle, int escapeButton) {
    using Corbel::Framework::GraphicsDeviceManager;
    ::Platform::AlertView::Alert alert;
    alert.Title = title;
    alert.Message = message;
    alert.EscapeButton = escapeButton;
    // The cancel title goes in first, which makes it index 0.
    alert.Buttons.push_back(cancelTitle);
    if (firstOtherTitle) {
        alert.Buttons.push_back(*firstOtherTitle);
        // Nested so that index 2 is the second title whenever it occurs: with only a second title
        // given, the alert has just the cancel button.
        if (secondOtherTitle) alert.Buttons.push_back(*secondOtherTitle);
    }
    alert.Done = [callback = std::move(callback)](int index) {
        // Resumes before the callback, so a callback that shows another alert pauses the game
        // again. The other way round, the game would run behind that alert.
        if (auto* view = GraphicsDeviceManager::CurrentGameView) view->ResumeGame();
        if (callback) callback(index);
    };
    alert.Withdrawn = [] {
        if (auto* view = GraphicsDeviceManager::CurrentGameView) view->ResumeGame();
    };
    // Paused before showing, so that no resume can come ahead of its pause.
    if (auto* view = GraphicsDeviceManager::CurrentGameView) view->PauseGame();
    return ::Platform::AlertView::Show(std::move(alert));
}

uint64_t QBAlert::ShowWithButton(QBAlertCallback callback, const std::string& title, const std::string& message,
                                 const std::string& cancelTitle, const std::optional<std::string>& otherTitle,
                                 int escapeButton) {
    return Show(std::move(callback), title, message, cancelTitle, otherTitle, std::nullopt, escapeButton);
}

uint64_t QBAlert::ShowSimple(QBAlertCallback callback, const std::string& title, const std::string& message,
                             const std::string& cancelTitle) {
    return Show(std::move(callback), title, message, cancelTitle, std::nullopt, std::nullopt);
}

void QBAlert::Withdraw(uint64_t id) { ::Platform::AlertView::Withdraw(id); }

}  // namespace Quenby::UI::Alerts
