// The session's own dialogs and popups drawn by the page UI on the toolkit window with the classic theme, against
// the local test server: answered and dismissed by touches on the window, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/host/Application.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"
#include "sdk/navigation/VLSessionDialogs.h"
#include "sdk/services/VLAchievementBuffer.h"
#include "sdk/views/VLToolkitWindow.h"
#include "sdk/views/VLViewServices.h"
#include "tests/sdk/network/ServerFixture.h"

using Platform::UI::Point;
using Platform::UI::Rect;
using Platform::UI::Window;

// The window, the animations and the application object are shared by the whole process, so they
// are reset on both sides of a test. Time moves when a test runs the loop, so the length of each
// run decides which stage of a dialog or popup is seen.
class SessionDialogsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        Platform::UI::Animation::Reset();
        Window::ResetTop();
        VLViewServices::set(nullptr);
        auto& services = VLSessionServices::current();
        // Gives the session the toolkit window to put its dialogs on; the helpers below look for
        // them on that same window.
        services.windows = [] { return std::vector<VLWindow*>{&VLToolkitWindow::top()}; };
        VLSessionDialogs::install();
        Platform::Application::Shared().StatusBarOrientation = 1;
    }
    void TearDown() override {
        // The session goes first, because releasing it takes its dialog or popup off the window,
        // which has to exist until then.
        ReleaseSingletons();
        Window::ResetTop();
        Platform::UI::Animation::Reset();
        Platform::Application::Shared().Reset();
        ServerTest::TearDown();
    }
    // Delays are counted in units of 100 ns, so 0.5 s is 5,000,000. Work that falls due earlier
    // runs first, one piece at a time, until the marker is reached. The loop also ends if RunOne
    // returns false.
    void RunFor(double seconds) {
        auto& loop = Platform::RunLoop::Main();
        bool done = false;
        loop.PerformAfter(int64_t(seconds * 1e7), [&] { done = true; });
        while (!done && loop.RunOne()) {
        }
    }
    // Both phases carry touch id 1 and the same point, so they make up one touch. No time passes
    // between them, and the effects of the tap appear in the next run of the loop.
    static void Tap(Point p) {
        auto& w = Window::Top();
        w.RouteTouch(1, Platform::UI::TouchPhase::Began, p);
        w.RouteTouch(1, Platform::UI::TouchPhase::Ended, p);
    }
    static void WriteScreenshot(const std::string& name) {
        int width = 0, height = 0;
        // Drawn at scale 2, and the image is given the same scale. The picture is written for
        // looking at; no test compares it.
        auto rgba = Platform::UI::Compositor::RenderRgba(2, width, height);
        auto png = Platform::UI::Image::FromRgba(width, height, rgba.data(), 2)->PngData();
        std::ofstream(std::string(ZELL_DIALOGS_OUTPUT_DIR) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), png.size());
    }
    // The session's dialog: the dimming view on the window, the skinned view in it.
    static Platform::UI::View* DialogView() {
        // The last subview is the topmost one. Null means the window is empty, which the tests
        // read as the dialog being gone.
        auto& subviews = Window::Top().Subviews();
        return subviews.empty() ? nullptr : subviews.back().get();
    }
    static Platform::UI::View* Box() {
        auto* dim = DialogView();
        return dim && !dim->Subviews().empty() ? dim->Subviews().front().get() : nullptr;
    }
    // The window point of a point in the dialog's 280 x 280 box.
    static Point InBox(float x, float y) { return Box()->ConvertPointToView({x, y}, &Window::Top()); }
    // Full-edition controllers the session made on the tab.
    int Created(const std::string& tab) const {
        // The space after the tab keeps one tab's name from matching a longer name that starts
        // with it.
        return int(std::count_if(calls.list.begin(), calls.list.end(),
                                 [&](const std::string& c) { return c.rfind("root created " + tab + " ", 0) == 0; }));
    }
    // A live session whose UI the player has opened before (so its posts go out), laid out for the orientation.
    VLPrivateSession& Opened(int orientation) {
        VLPrivateSession& s = Live();
        VLLoginHandler::sharedInstance().uiHasBeenActivated();
        s.setCurrentDeviceOrientation(orientation);
        return s;
    }
    VLPrivateSession& LiveWithChallenge(int orientation) {
        VLPrivateSession& s = Opened(orientation);
        // The challenge has to be started first, because the result posted later belongs to the
        // last challenge.
        EXPECT_TRUE(s.notifyStartChallengeWithUrlString(Page("challenge?challengeID=c1&gameConfigID=g1")));
        return s;
    }
};

TEST_F(SessionDialogsTest, TheTwoButtonResultDialogIsAnsweredByATouchOnEitherButton) {
    struct Case {
        float x;  // the button's middle in the box
        const char* shot;
        bool opensUi;
    };
    // The buttons lie 65 points either side of the box's middle at 140. The left one opens the
    // full UI on the challenges tab; the right one sends the result to the server without opening
    // it.
    for (const Case& c : {Case{75, "session-dialog-two.png", true}, Case{205, "session-dialog-two-no.png", false}}) {
        SCOPED_TRACE(c.shot);
        VLPrivateSession& s = LiveWithChallenge(1);
        s.postChallengeResultForLastChallenge(12.5, true);
        ASSERT_TRUE(Box());
        // Lets the opening animation end, so the frame and the alpha are the final ones.
        RunFor(0.5);
        EXPECT_EQ(DialogView()->Frame(), (Rect{0, 0, 320, 480}));
        // Centred in the 320 x 480 window: (320 - 280) / 2 = 20 and (480 - 280) / 2 = 100.
        EXPECT_EQ(Box()->Frame(), (Rect{20, 100, 280, 280}));
        EXPECT_FLOAT_EQ(Box()->Alpha(), 1.0f);
        WriteScreenshot(c.shot);
        Tap(InBox(c.x, 242));
        EXPECT_EQ(Created("challengestab"), 0);  // not before the closing ends
        RunFor(0.3);
        EXPECT_EQ(DialogView(), nullptr);  // the session took it away
        if (c.opensUi) {
            EXPECT_EQ(Created("challengestab"), 1);
        } else {
            EXPECT_TRUE(RunUntil([&] { return server->Count("/lite/challenge_result") == 1; }));
            EXPECT_EQ(Created("challengestab"), 0);
        }
        // The second case needs a new session and an empty call list, or Created would count the
        // controller the first case made.
        ReleaseSingletons();
        calls.list.clear();
    }
}

TEST_F(SessionDialogsTest, TheOneButtonDialogOverTheTurnedWindowIsAnsweredAndPostsTheResult) {
    VLPrivateSession& s = LiveWithChallenge(3);
    // Status 0 while the result is handed over gives the dialog with one button. It is back to 2
    // before the touch, so the result can reach the server.
    VLReachability::setStatus(0);
    s.postChallengeResultForLastChallenge(3, true);
    VLReachability::setStatus(2);
    ASSERT_TRUE(Box());
    RunFor(0.5);
    // Laid over the window with the rotation workaround: landscape bounds round the portrait window's middle.
    auto* dim = DialogView();
    EXPECT_EQ(dim->Bounds(), (Rect{0, 0, 480, 320}));
    EXPECT_EQ(dim->Center(), (Point{160, 240}));
    // The angle is taken from the transform's first row: a quarter turn, pi / 2.
    EXPECT_NEAR(std::atan2(dim->Transform().B, dim->Transform().A), 3.14159265 / 2, 1e-5);
    // Centred in the landscape bounds: (480 - 280) / 2 = 100 and (320 - 280) / 2 = 20.
    EXPECT_EQ(Box()->Frame(), (Rect{100, 20, 280, 280}));
    WriteScreenshot("session-dialog-one.png");
    Tap(InBox(140, 242));
    RunFor(0.3);
    EXPECT_EQ(DialogView(), nullptr);
    EXPECT_TRUE(RunUntil([&] { return server->Count("/lite/challenge_result") == 1; }));
}

TEST_F(SessionDialogsTest, TheSplashDialogsOpenButtonOpensTheFullUiAndASessionLetGoMidCloseReportsNothing) {
    VLPrivateSession& s = Opened(1);
    s.activateSplashDialog();
    RunFor(0.5);
    WriteScreenshot("session-dialog-splash.png");
    Tap(InBox(75, 242));
    RunFor(0.3);
    EXPECT_EQ(Created("profiletab"), 1);

    VLPrivateSession& again = LiveWithChallenge(1);
    again.postChallengeResultForLastChallenge(1, true);
    RunFor(0.5);
    Tap(InBox(75, 242));
    ReleaseSingletons();  // the dialog goes with its session, half closed
    EXPECT_EQ(DialogView(), nullptr);
    // Runs past the 0.3 s in which a closing ends elsewhere, so a late report from the released
    // dialog would show up as a created tab.
    RunFor(0.5);
    EXPECT_EQ(Created("challengestab"), 0);
}

TEST_F(SessionDialogsTest, AnAchievementNoticeGoesByTimeAndTheNextQueuedOneByATouch) {
    VLPrivateSession& s = Opened(1);
    VLAchievementBuffer achievements;
    achievements.postAchievement("first_win", true, "First race won", false, "");
    achievements.postAchievement("ten_wins", true, "Ten races won", false, "");
    // The first notice is already showing, so just the second one waits in the queue.
    EXPECT_EQ(s.popupQueueSize(), 1u);
    RunFor(1.0);  // zoomed in, in its hold
    auto& window = Window::Top();
    ASSERT_EQ(window.Subviews().size(), 1u);
    // Kept for comparing addresses later and not used once the notice has gone. The small box is
    // 60 x 10, so its centre is (158, 455), and the full 300 x 50 box round it starts at (8, 430).
    auto* popup = window.Subviews()[0].get();
    // The 0.2-scaled box was put at (128, 450); grown about the same centre.
    EXPECT_EQ(popup->Frame(), (Rect{8, 430, 300, 50}));
    WriteScreenshot("session-popup.png");
    RunFor(2.05);  // 3.0 s from the request: the first has gone, the queued one is up
    ASSERT_EQ(window.Subviews().size(), 1u);
    EXPECT_NE(window.Subviews()[0].get(), popup);
    EXPECT_EQ(s.popupQueueSize(), 0u);
    // Gives the second notice time to grow, so the frame read next is where the touch will find
    // it.
    RunFor(0.6);
    Rect second = window.Subviews()[0]->Frame();
    Tap({second.MidX(), second.MidY()});
    RunFor(0.25);
    EXPECT_TRUE(window.Subviews().empty());
    EXPECT_FALSE(s.popupIsActive());
    // Both achievements reach the server, whether their notice ended by time or by a touch.
    EXPECT_TRUE(RunUntil([&] { return server->Count("/lite/achievement_obtained") == 2; }));
}

TEST_F(SessionDialogsTest, ThroughTheWorkaroundHostTheNoticeComesLaterAndASessionLetGoTakesItDown) {
    VLPrivateSession& s = Opened(1);
    // This setting makes the session show its notices through the workaround host.
    s.activateVelluminSetting(1, VLValue("YES"));
    s.presentPopupNotificationWithTitle("Game Center Sync", "Syncronising with Game Center");
    auto& window = Window::Top();
    ASSERT_EQ(window.Subviews().size(), 1u);
    EXPECT_EQ(window.Subviews()[0]->Frame().GetSize(), (Platform::UI::Size{1, 1}));  // the host's invisible view
    RunFor(0.25);
    ASSERT_EQ(window.Subviews().size(), 1u);
    // Bounds are compared here, not the frame, because the popup is still growing and its scale
    // would change the frame.
    EXPECT_EQ(window.Subviews()[0]->Bounds().GetSize(), (Platform::UI::Size{300, 50}));
    RunFor(3.0);
    EXPECT_TRUE(window.Subviews().empty());
    EXPECT_FALSE(s.popupIsActive());

    s.presentPopupNotificationWithTitle("Game Center Sync", "again");
    RunFor(0.5);
    ReleaseSingletons();
    EXPECT_TRUE(window.Subviews().empty());
    // Runs through the time the notice would have lasted, so a timer left from the released
    // session would fire inside the test.
    RunFor(3.0);
}

TEST_F(SessionDialogsTest, ANoticeHidesWhileTheSessionTurnsAndComesBackAtTheNewCornerWithItsOldTransform) {
    VLPrivateSession& s = Opened(1);
    s.presentPopupNotificationWithTitle("Achievement", "Turned");
    RunFor(0.8);  // in its hold
    auto& window = Window::Top();
    ASSERT_EQ(window.Subviews().size(), 1u);
    auto* popup = window.Subviews()[0].get();
    Platform::UI::AffineTransform before = popup->Transform();
    s.willRotateToInterfaceOrientation(3, 0.3);
    EXPECT_TRUE(popup->IsHidden());
    // The argument is the orientation being left, 1; the new one, 3, was given to the call before.
    s.didRotateFromInterfaceOrientation(1);
    EXPECT_FALSE(popup->IsHidden());
    EXPECT_EQ(popup->Transform(), before);
    EXPECT_EQ(popup->Frame(), (Rect{20, 288, 300, 50}));
    // With the 0.8 s before the turn this makes 3.3 s, past the roughly 3 s a notice lasts, so
    // being hidden did not start its time again.
    RunFor(2.5);  // the chain went on
    EXPECT_TRUE(window.Subviews().empty());
    EXPECT_FALSE(s.popupIsActive());
}

TEST_F(SessionDialogsTest, AWorkaroundHostWhosePopupCannotBeBuiltEndsSoTheQueueGoesOn) {
    Opened(1);
    // Declared before the popup, so it outlives the host that holds a pointer to it.
    struct Finished : VLModalPopupObserver {
        void modalPopupFinished(VLModalPopupController* popup) override { ends.push_back(popup); }
        std::vector<VLModalPopupController*> ends;
    } observer;
    VLPopupParameters p;
    p.workaroundController = true;
    p.uiDescription = {{"uitype", VLValue("popup")}, {"uidata", VLValue(VLValue::Dictionary{{"type", VLValue("noskin")}})}};
    p.parentView = &VLToolkitWindow::top();
    p.observer = &observer;
    auto popup = VLSessionDialogs::makePopup(p);
    // The host is returned although its content cannot be built; the failure shows later, when the
    // loop runs.
    ASSERT_TRUE(popup);
    RunFor(0.25);
    // The end is reported once, with the same pointer the caller was given.
    EXPECT_EQ(observer.ends, (std::vector<VLModalPopupController*>{popup.get()}));
    EXPECT_TRUE(Logged("[VLModalPopupController] no skin description for element type"));
    EXPECT_TRUE(Window::Top().Subviews().empty());
}
