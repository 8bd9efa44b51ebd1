/*
 * Answers the global navigation's requests by passing them to the login handler, the data store,
 * the private session and the shared application. Callers go through current(), which returns one
 * object for the whole process until set() replaces it. The default methods look up their target
 * on each call, so they keep no session state of their own.
 */
#include "sdk/globalnav/VLGlobalNavServices.h"

#include "platform/host/Application.h"
#include "platform/ui/Window.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/login/VLLoginHandler.h"
#include "sdk/session/VLPrivateSession.h"
#include "sdk/views/VLToolkitWindow.h"

namespace {
std::shared_ptr<VLGlobalNavServices>& installedNavServices() {
    static std::shared_ptr<VLGlobalNavServices> services;
    return services;
}
}  // namespace

VLGlobalNavServices& VLGlobalNavServices::current() {
    auto& s = installedNavServices();
    // Made on first use, and again after set() was given null, so there is an object to return.
    if (!s) s = std::make_shared<VLGlobalNavServices>();
    return *s;
}

// The replaced object loses this owner, so a reference taken from current() earlier may dangle
// afterwards.
void VLGlobalNavServices::set(std::shared_ptr<VLGlobalNavServices> services) { installedNavServices() = std::move(services); }

bool VLGlobalNavServices::isFirstUiActivationToday() { return VLLoginHandler::sharedInstance().isFirstUiActivationToday(); }

void VLGlobalNavServices::setIsFirstUiActivationToday(bool first) { VLLoginHandler::sharedInstance().setIsFirstUiActivationToday(first); }

bool VLGlobalNavServices::hasValidLoginCookie() { return VLLoginHandler::sharedInstance().hasValidLoginCookie(); }

void VLGlobalNavServices::logUsageDataForTabActivated(const std::string& tab) {
    VLDataStore::sharedInstance().logUsageDataForTabActivated(tab);
}

void VLGlobalNavServices::deactivateVelluminUI() {
    // Without a session the request is dropped.
    if (VLPrivateSession* s = VLPrivateSession::sharedInstance()) s->deactivateVelluminUI();
}

Platform::UI::View* VLGlobalNavServices::topWindow() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    if (!s) return &Platform::UI::Window::Top();
    return VLToolkitWindow::viewOf(s->getTopApplicationWindow());
}

void VLGlobalNavServices::setStatusBarOrientation(int orientation) { Platform::Application::Shared().StatusBarOrientation = orientation; }

void VLGlobalNavServices::setStatusBarHidden(bool hidden) { Platform::Application::Shared().StatusBarHidden = hidden; }
