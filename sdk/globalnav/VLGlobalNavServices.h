#pragma once
// What the phone's global navigation asks of the session beyond the page UI's services: the login handler's
// first activation of the day and its login cookie, the data store's tab usage records, closing the SDK UI, the
// top window and the status bar. The default answers come from the live session (without one: the toolkit's top
// window, nothing else); tests put a recording set in their place.
#include <memory>
#include <string>

#include "platform/ui/View.h"

class VLGlobalNavServices {
public:
    virtual ~VLGlobalNavServices() = default;
    static VLGlobalNavServices& current();
    // Null returns to the live session's answers.
    static void set(std::shared_ptr<VLGlobalNavServices> services);

    virtual bool isFirstUiActivationToday();
    virtual void setIsFirstUiActivationToday(bool first);
    virtual bool hasValidLoginCookie();
    virtual void logUsageDataForTabActivated(const std::string& tab);
    virtual void deactivateVelluminUI();
    // The view of the top application window, or nullptr when the application has none.
    virtual Platform::UI::View* topWindow();
    virtual void setStatusBarOrientation(int orientation);
    virtual void setStatusBarHidden(bool hidden);
};
