/*
 * Turns static calls into calls on the private session, which each forwarding call fetches afresh
 * and cannot do without. Opening takes a longer path: a second singleton is built on first use,
 * observes an event, prepares the user id and then places itself as the private session's
 * delegate. Overlay calls that show or hide the tab record a usage entry before they forward,
 * while setting numbers are translated first and can be dropped.
 */
#include "sdk/session/VelluminTrimletSession.h"

#include <memory>
#include <mutex>

#include "platform/foundation/NotificationCenter.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLDataStore.h"

namespace {

// Guards creation and release of g_trimlet. It is not recursive and the constructor runs while it
// is held, so nothing the constructor calls may come back to sharedInstance().
std::mutex g_trimletMutex;
std::unique_ptr<VLPrivateVelluminTrimletSession> g_trimlet;

VLPrivateSession& RequiredSession() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    // The dereference below relies on this call not returning.
    if (!s) VLRaise("Failed to create reachability object");
    return *s;
}

// Gives text for the log only: a string as it is, a number through formatReal, and other values as
// a fixed word, so an object's contents are not printed.
std::string Describe(const std::optional<VLValue>& v) {
    if (!v) return "(null)";
    if (v->string()) return *v->string();
    if (auto d = v->doubleValue()) return VLPrivateSession::formatReal(*d);
    return "(object)";
}

}  // namespace

VLPrivateVelluminTrimletSession& VLPrivateVelluminTrimletSession::sharedInstance() {
    std::lock_guard lock(g_trimletMutex);
    if (!g_trimlet) g_trimlet.reset(new VLPrivateVelluminTrimletSession());
    return *g_trimlet;
}

void VLPrivateVelluminTrimletSession::releaseSharedInstance() {
    std::lock_guard lock(g_trimletMutex);
    g_trimlet.reset();
}

VLPrivateVelluminTrimletSession::VLPrivateVelluminTrimletSession() {
    // The handler holds a bare this, so the destructor has to remove the observer before the
    // object goes away.
    Platform::NotificationCenter::Default().AddObserver(this, "vellumin-event", nullptr,
                                                        [this](const Platform::Notification&) { processEvent(); });
    RequiredSession().initialiseUserIdUsingDataStore();
}

VLPrivateVelluminTrimletSession::~VLPrivateVelluminTrimletSession() { Platform::NotificationCenter::Default().RemoveObserver(this); }

void VLPrivateVelluminTrimletSession::sessionActivatedWithAppID(const std::optional<std::string>& appId,
                                                                VelluminTrimletSessionDelegate* delegate, double version,
                                                                const std::optional<std::string>& theme,
                                                                const std::string& secretKey) {
    delegate_ = delegate;
    // The private session is given this object as its delegate, not the game's, which is only
    // stored above.
    RequiredSession().sessionActivatedWithAppID(appId, this, version, theme, secretKey);
    // Set directly, because the public mapping yields just 8 or -1 and so cannot reach 9.
    RequiredSession().activateVelluminSetting(9, VLValue("YES"));
}

void VelluminTrimletSession::initWithAppID(const std::optional<std::string>& appId, VelluminTrimletSessionDelegate* delegate,
                                           double version, const std::optional<std::string>& theme,
                                           const std::string& secretKey) {
    VLPrivateVelluminTrimletSession::sharedInstance().sessionActivatedWithAppID(appId, delegate, version, theme, secretKey);
}

void VelluminTrimletSession::closeVelluminSession() {
    VLLog("--> closeVelluminSession");
    VLPrivateVelluminTrimletSession::sharedInstance().sessionDeactivated();
}

void VelluminTrimletSession::activateVelluminPullTabUIFromScreenEdge(int edge) { activateVelluminPullTabUIFromScreenEdge(edge, true); }

void VelluminTrimletSession::activateVelluminPullTabUIFromScreenEdge(int edge, bool closed) {
    VLLog("--> activateVelluminTrimletUI [screenEdge %d][closed %d]", edge, closed ? 1 : 0);
    // The usage entry is requested before the session is looked up, so it is made even when that
    // lookup raises.
    VLDataStore::sharedInstance().logUsageDataForUiActivatedWithType("VELLUMINTRIMLET_PULLTAB");
    RequiredSession().activateVelluminPullTabOn("vellumintrimlet", edge, closed);
}

void VelluminTrimletSession::activateVelluminUI() { activateVelluminPullTabUIFromScreenEdge(0, false); }

void VelluminTrimletSession::activateVelluminUIFromScreenEdge(const std::string& edgeName) {
    // The match is exact and case-sensitive: "top" becomes edge 2, while "Top" or an empty name
    // raises.
    if (edgeName == "bottom")
        activateVelluminPullTabUIFromScreenEdge(0, false);
    else if (edgeName == "top")
        activateVelluminPullTabUIFromScreenEdge(2, false);
    else
        VLRaise("Invalid screen edge requested for Vellumin Trimlet tab overlay");
}

void VelluminTrimletSession::deactivateVelluminUI() {
    VLLog("--> deactivateVelluminUI");
    VLDataStore::sharedInstance().logUsageDataForUiActivatedWithType("DEACTIVATED_PULLTAB");
    RequiredSession().deactivateVelluminPullTab();
}

bool VelluminTrimletSession::isVelluminUIActive() {
    VLLog("--> isVelluminUIActive");
    return RequiredSession().isVelluminPullTabUIActive();
}

void VelluminTrimletSession::activateVelluminSetting(int number, std::optional<VLValue> value) {
    VLLog("--> activateVelluminSetting: [set %d][val %s]", number, Describe(value).c_str());
    // Public number 1 becomes 8. Another number, such as 2, becomes -1: it has been logged but
    // goes no further, and no error is raised.
    int privateNumber = mapTrimletSettingToPrivateSetting(number);
    if (privateNumber != -1) RequiredSession().activateVelluminSetting(privateNumber, std::move(value));
}

void VelluminTrimletSession::lockToOrientation(int orientation) {
    VLLog("--> lockToOrientation: [%d]", orientation);
    RequiredSession().lockToOrientation(orientation);
}

void VelluminTrimletSession::lockToOrientationList(const std::vector<int>& orientations) {
    std::string list;
    // The separator is chosen before each append, so 1 and 3 give "1, 3". An empty list gives an
    // empty string here and is still forwarded.
    for (int o : orientations) list += (list.empty() ? "" : ", ") + std::to_string(o);
    VLLog("--> lockToOrientationList: [(%s)]", list.c_str());
    RequiredSession().lockToOrientationList(orientations);
}

void VelluminTrimletSession::willRotateToInterfaceOrientation(int orientation, double duration) {
    VLLog("--> willRotateToInterfaceOrientation: [to %d][duration %f]", orientation, duration);
    RequiredSession().willRotateToInterfaceOrientation(orientation, duration);
}

void VelluminTrimletSession::didRotateFromInterfaceOrientation(int orientation) {
    VLLog("--> didRotateFromInterfaceOrientation: [from %d]", orientation);
    RequiredSession().didRotateFromInterfaceOrientation(orientation);
}
