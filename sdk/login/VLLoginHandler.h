#pragma once
// The user's standing with the SDK server: logged in (a live remember-me cookie of the server), terms of service
// accepted, the SDK UI ever activated on this installation, and whether this activation is the first of the day
// (none recorded in the last 12 hours). The flags live in the SDK data store; a stored value of the wrong kind reads
// as NO. User switches and sign-outs reset per-user state and post "velluminuserchange".
#include <optional>
#include <string>

#include "platform/foundation/NotificationCenter.h"

class VLLoginHandler {
public:
    static VLLoginHandler& sharedInstance();
    static bool checkForSharedInstance();
    static void releaseSharedInstance();
    ~VLLoginHandler();

    bool activatedUiProxy() { return getCachedBoolFrom(&activatedUiCache_, "loginHandlerUiActivated"); }
    void setActivatedUiProxy(bool v) { setCachedBoolTo(v, &activatedUiCache_, "loginHandlerUiActivated"); }
    bool tosAcceptedProxy() { return getCachedBoolFrom(&tosAcceptedCache_, "loginHandlerTosAccepted"); }
    void setTosAcceptedProxy(bool v) { setCachedBoolTo(v, &tosAcceptedCache_, "loginHandlerTosAccepted"); }
    bool hasActivatedUI() { return activatedUiProxy(); }
    bool isUserTOSAccepted() { return tosAcceptedProxy(); }
    bool isUserLoggedIn() { return hasValidLoginCookie(); }

    void uiHasBeenActivated();
    void uiHasBeenDeactivated();
    void tosWereAccepted();
    void tosWereDeclined();
    void userWasSwitched();
    void userWasSignedOut();
    void fetchUpdateNotification(const Platform::Notification& notification);

    bool hasValidLoginCookie();
    bool isFirstUiActivationToday();
    void setIsFirstUiActivationToday(bool first);
    void kickOffRetryOnCommsManagers();

    bool getCachedBoolFrom(int* cache, const char* key);
    void setCachedBoolTo(bool value, int* cache, const char* key);

private:
    VLLoginHandler();
    void clearBuffers();
    void resolveDataSharing();

    int activatedUiCache_ = 0;  // 0 not read yet, 1 NO, 2 YES
    int tosAcceptedCache_ = 0;
};
