#pragma once
// Where the publisher SDK's pull-tab UI is shown and hidden: the title shows it once the game service
// has answered, every button that leaves a screen and every screen change hide it. Until the SDK driver
// is in, nothing answers the two calls but this flag.
#include <functional>

namespace ZellCore::Screens {

class SdkUi {
public:
    // The SDK driver's show and hide; empty until it is installed.
    static inline std::function<void()> OnShow;
    static inline std::function<void()> OnHide;

    static void ShowUI() {
        shown = true;
        if (OnShow) OnShow();
    }
    // Only while shown.
    static void HideUI() {
        if (!shown) return;
        shown = false;
        if (OnHide) OnHide();
    }
    static bool IsShown() { return shown; }
    static void Reset() { shown = false; }

private:
    static inline bool shown = false;
};

}  // namespace ZellCore::Screens
