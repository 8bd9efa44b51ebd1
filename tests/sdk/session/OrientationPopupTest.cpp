/*
 * Exercises the session where it meets the device and the window: rotation under a lock list, the
 * popup queue, clearing of the window's delegate, and device facts. Calls on the public session
 * class act on the same private session that the test holds, so a lock or rotation made through
 * one is read back through the other. The fixture records the two orientation notices in arrival
 * order, and popups are followed through the pointers and titles that the base fixture collects.
 */
#include "platform/foundation/MessageComposer.h"
#include "platform/host/Application.h"
#include "platform/host/DeviceFacts.h"
#include "sdk/session/VelluminTrimletSession.h"
#include "tests/sdk/support/SessionFakes.h"

class OrientationPopupTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        Platform::NotificationCenter::Default().AddObserver(this, "VLOrientationWillChangeNotification", nullptr,
                                                            [this](const Platform::Notification&) { notes.push_back("will"); });
        Platform::NotificationCenter::Default().AddObserver(this, "VLOrientationDidChangeNotification", nullptr,
                                                            [this](const Platform::Notification&) { notes.push_back("did"); });
    }
    // The observers capture this fixture, so they are removed before it goes. The application
    // object is shared by the process, so its status bar orientation is reset for the next test.
    void TearDown() override {
        Platform::NotificationCenter::Default().RemoveObserver(this);
        Platform::Application::Shared().Reset();
        SessionTest::TearDown();
    }
    std::vector<std::string> notes;
};

TEST_F(OrientationPopupTest, RotationsFollowTheLockList) {
    VLPrivateSession& s = Activated();
    EXPECT_EQ(s.deviceOrientationLockList(), (std::vector<int>{3, 4, 1, 2}));
    VelluminTrimletSession::lockToOrientationList({3, 4});
    // Set before the first read of the current orientation, which takes the status bar's value
    // when the lock list contains it.
    Platform::Application::Shared().StatusBarOrientation = 3;
    EXPECT_EQ(s.currentDeviceOrientation(), 3);
    // 1 is not in the list {3, 4}, so neither half of this rotation sends a notice.
    VelluminTrimletSession::willRotateToInterfaceOrientation(1, 0.3);
    VelluminTrimletSession::didRotateFromInterfaceOrientation(3);
    EXPECT_TRUE(notes.empty());
    VelluminTrimletSession::willRotateToInterfaceOrientation(4, 0.3);
    VelluminTrimletSession::didRotateFromInterfaceOrientation(3);
    // A second "did" with no "will" before it is ignored, which is why one pair of notices is
    // expected.
    VelluminTrimletSession::didRotateFromInterfaceOrientation(3);
    EXPECT_EQ(notes, (std::vector<std::string>{"will", "did"}));
    EXPECT_EQ(s.currentDeviceOrientation(), 4);
    // Orientation 4 needs a quarter turn of minus pi/2; the next test finds plus pi/2 for 3.
    EXPECT_FLOAT_EQ(s.workaroundTransformForCurrentDeviceOrientation(), -1.5707964f);
    VelluminTrimletSession::lockToOrientationList({});  // refused
    EXPECT_EQ(s.deviceOrientationLockList(), (std::vector<int>{3, 4}));
    // 5 is outside the four orientations of the default list. The interface orientation then falls
    // back to 1, although the lock list is still {3, 4}, and the transform to no rotation.
    s.setCurrentDeviceOrientation(5);
    EXPECT_EQ(s.currentInterfaceOrientation(), 1);
    EXPECT_FLOAT_EQ(s.workaroundTransformForCurrentDeviceOrientation(), 0.0f);
}

TEST_F(OrientationPopupTest, FirstOrientationIsTheLockedOneWhenTheStatusBarIsElsewhere) {
    VLPrivateSession& s = Activated();
    VelluminTrimletSession::lockToOrientation(3);
    Platform::Application::Shared().StatusBarOrientation = 1;
    // The status bar's 1 is not allowed by the list {3}, so the list's entry is used without any
    // rotation call.
    EXPECT_EQ(s.currentDeviceOrientation(), 3);
    EXPECT_FLOAT_EQ(s.workaroundTransformForCurrentDeviceOrientation(), 1.5707964f);
}

TEST_F(OrientationPopupTest, PopupsShowOneAfterAnotherInArrivalOrder) {
    VLPrivateSession& s = Activated();
    s.presentPopupNotificationWithTitle("one", "1");
    s.presentPopupNotificationWithTitle("two", "2");
    s.presentPopupNotificationWithTitle("three", "3");
    // The first popup is built at once and is not counted in the queue; the other two wait there.
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(s.popupQueueSize(), 2u);
    // Each finish builds the next popup, which the makePopup hook appends, so popups[i] exists
    // only once the call before it has returned.
    for (size_t i = 0; i < 3; ++i) s.modalPopupFinished(popups[i]);
    ASSERT_EQ(popups.size(), 3u);
    EXPECT_EQ(popupTitles, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_FALSE(s.popupIsActive());
    // One theme call per popup; those made at start-up were cleared by Activated.
    EXPECT_EQ(calls.count("setCurrentTheme classic"), 3);
}

TEST_F(OrientationPopupTest, PopupTitlesAndControllerKind) {
    VLPrivateSession& s = Activated();
    std::vector<std::pair<std::string, bool>> seen;
    // Replaces the fixture's hook for this test; the next SetUp installs a new set of services.
    VLSessionServices::current().makePopup = [&](const VLPopupParameters& p) {
        seen.emplace_back(*p.uiDescription.at("title").string(), p.workaroundController);
        EXPECT_EQ(p.observer, &s);
        EXPECT_EQ(p.parentView, &window);
        return std::make_unique<FakePopup>(p);
    };
    s.presentPopupNotificationWithTitle("a", "");
    s.presentPopupNotificationWithTitle("b", "");
    // "b" is still queued here and its controller is chosen when it is built, so it sees setting 1
    // although it was requested earlier.
    s.activateVelluminSetting(1, VLValue("any"));
    // A null controller still ends the current popup and moves the queue on.
    s.modalPopupFinished(nullptr);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"a", false}, {"b", true}}));
}

TEST_F(OrientationPopupTest, TopWindowDelegateCleanUp) {
    VLPrivateSession& s = Activated();
    window.delegateClass = "VLModalViewController";
    s.ensureNotTopWindowDelegate();
    EXPECT_EQ(window.delegateClass, "VLModalViewController");  // setting 3 absent
    s.activateVelluminSetting(3, VLValue("YES"));
    // A delegate of the game's own must survive even with setting 3 on; the clean-up goes by the
    // delegate's class name.
    window.delegateClass = "GameDelegate";
    s.ensureNotTopWindowDelegate();
    EXPECT_EQ(window.delegateClass, "GameDelegate");
    window.delegateClass = "VLWorkaroundController";
    s.ensureNotTopWindowDelegate();
    EXPECT_EQ(window.delegateClass, "");
    windowList.clear();
    EXPECT_EQ(s.getTopApplicationWindow(), nullptr);
    // With no window left, the clean-up has to return without touching one.
    s.ensureNotTopWindowDelegate();
}

TEST_F(OrientationPopupTest, DeviceFacts) {
    VLPrivateSession& s = Activated();
    // Version 4.3 counts both as 4.x and as earlier than 5.
    Platform::DeviceFacts::SetCurrent(Platform::DeviceFacts::ForDevice("phone-tall", "4.3"));
    EXPECT_TRUE(s.is4dotXOSVersion());
    EXPECT_TRUE(s.isOnPreiOS5());
    EXPECT_TRUE(s.supportsMultitasking());
    EXPECT_FALSE(s.isRunningOniPad());
    EXPECT_TRUE(s.isRunningOnRetina4Device());
    Platform::MessageComposer::SetCanSendText(true);
    EXPECT_TRUE(s.isSMSMessagingSupported());
    Platform::MessageComposer::SetCanSendText(false);
    // The facts are swapped under a live session, so the answer that follows must come from the
    // current facts and not from a cached one.
    Platform::DeviceFacts::SetCurrent(Platform::DeviceFacts::ForDevice("phone", "6.1"));
    EXPECT_FALSE(s.isOnPreiOS5());
}
