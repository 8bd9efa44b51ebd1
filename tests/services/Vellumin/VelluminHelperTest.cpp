/*
 * Checks which SDK calls the helper makes, and in which update, for opening the session, showing
 * and hiding the UI, and turning the device. A recording session stands in for the SDK and notes
 * each call with the frame it came in, while Updates advances the helper in steps of a sixtieth of
 * a second. Two rotation paths are covered: from OS 6 a turn is passed on at once, while before
 * that the UI is hidden and the turn and the UI follow on a timer. The helper, OS version and
 * rotation setting are static, so the fixture restores them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "sdk/core/VLFailure.h"
#include "services/Vellumin/VelluminHelper.h"

namespace {

using Quenby::APIs::Vellumin::VelluminHelper;

// Records every call the helper makes of the SDK, as "name args"; raises where told to.
class RecordingSession : public Quenby::APIs::Vellumin::VelluminSessionCalls {
public:
    void initWithAppID(const std::string& appId, VelluminTrimletSessionDelegate* d, double version, const std::string& theme,
                       const std::string& key) override {
        // Stored before the call is recorded, so the delegate is kept even when Add raises.
        delegate = d;
        // std::to_string writes six decimals, which is why a version of 1 is expected as
        // "1.000000" and a duration of 0.3 as "0.300000".
        Add("init " + appId + " " + std::to_string(version) + " " + theme + " " + key);
    }
    void activateVelluminUI() override { Add("show"); }
    void deactivateVelluminUI() override { Add("hide"); }
    void willRotateToInterfaceOrientation(int o, double duration) override {
        Add("will " + std::to_string(o) + " " + std::to_string(duration));
    }
    void didRotateFromInterfaceOrientation(int o) override { Add("did " + std::to_string(o)); }

    void Add(std::string call) {
        calls.push_back(call);
        // Pushed together with the call, so the same index in both vectors describes one call.
        // Both are filled before the raise, so a failing call still leaves its record.
        frames.push_back(frame);
        if (raise) VLRaise("Vellumin tab configuration data is not available.");
    }
    void Clear() {
        calls.clear();
        frames.clear();
    }
    std::vector<std::string> calls;
    std::vector<int> frames;  // the update each call was made in
    int frame = 0;
    bool raise = false;
    VelluminTrimletSessionDelegate* delegate = nullptr;
};

class VelluminHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        VelluminHelper::Reset();
        VelluminHelper::SetSession(session);
        // Sixty updates therefore make one second, and fifteen a quarter of it.
        clock.SetElapsedSeconds(1.0f / 60.0f);
        UseOs(6);
    }
    void TearDown() override {
        VelluminHelper::Reset();
        Quenby::Platform::DeviceInfo::OSMajorVersion = savedOs;
        Quenby::Display::Screen::SmoothRotation = savedSmooth;
    }
    // The platform turns the view from OS 6 on.
    static void UseOs(int major) {
        Quenby::Platform::DeviceInfo::OSMajorVersion = major;
        // Both values have to change together, as the setting follows from the version: 5 gives
        // false, 6 gives true.
        Quenby::Display::Screen::SmoothRotation = major >= 6;
    }
    void Updates(int n) {
        for (int i = 0; i < n; ++i) {
            // Counted up before the update, so calls made in the first update carry frame 1 and
            // those made before it frame 0.
            ++session->frame;
            VelluminHelper::Update(clock);
        }
    }
    void Init() { VelluminHelper::Init("zellracer1", "the-secret", "zell_classic"); }
    // The session open and the UI shown, the calls so far forgotten.
    void Shown() {
        Init();
        VelluminHelper::ShowUI();
        session->Clear();
    }

    std::shared_ptr<RecordingSession> session = std::make_shared<RecordingSession>();
    Quenby::Utilities::GameClock clock;
    // Initialised when the fixture is constructed, which is before SetUp changes either value.
    const int savedOs = Quenby::Platform::DeviceInfo::OSMajorVersion;
    const bool savedSmooth = Quenby::Display::Screen::SmoothRotation;
};

TEST_F(VelluminHelperTest, InitOpensTheSessionOnceWithTheGamesIdentityAndAKeptDelegate) {
    EXPECT_FALSE(VelluminHelper::Initialised());
    Init();
    EXPECT_TRUE(VelluminHelper::Initialised());
    // The helper takes the secret before the theme, while the session receives the theme before
    // the key.
    ASSERT_EQ(session->calls, (std::vector<std::string>{"init zellracer1 1.000000 zell_classic the-secret"}));
    EXPECT_NE(session->delegate, nullptr);
}

TEST_F(VelluminHelperTest, HideSendsOnlyWhileShown) {
    Init();
    VelluminHelper::HideUI();
    VelluminHelper::ShowUI();
    EXPECT_TRUE(VelluminHelper::UIShown());
    VelluminHelper::HideUI();
    // The first hide, before anything was shown, and this second one after the UI has gone both
    // stay silent, so the log holds a single "hide".
    VelluminHelper::HideUI();
    EXPECT_FALSE(VelluminHelper::UIShown());
    EXPECT_EQ(session->calls, (std::vector<std::string>{"init zellracer1 1.000000 zell_classic the-secret", "show", "hide"}));
}

TEST_F(VelluminHelperTest, OnOs6OnlyTheLandscapeTurnsReachTheSdkAtOnceAndNothingWaitsForTheClock) {
    // Forwarded before the session is open, too: the SDK keeps the orientation for its first overlay.
    const struct {
        int orientation;
        bool sent;
    } cases[] = {{1, false}, {2, false}, {3, true}, {4, true}, {0, false}, {5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        session->Clear();
        // The session has not been opened in this loop, so the cases also show that this path does
        // not wait for Init.
        VelluminHelper::OnWillRotate(c.orientation, 0.3);
        if (c.sent)
            EXPECT_EQ(session->calls, (std::vector<std::string>{"will " + std::to_string(c.orientation) + " 0.300000"}));
        else
            EXPECT_TRUE(session->calls.empty());
    }
    session->Clear();
    VelluminHelper::OnDidRotate(3);
    EXPECT_EQ(session->calls, (std::vector<std::string>{"did 3"}));
    // A shown UI stays shown through the turn.
    Shown();
    VelluminHelper::OnWillRotate(4, 0.3);
    // A full second of updates is longer than both delays of the timed path, so a timer started by
    // mistake would show up as extra calls.
    Updates(60);
    EXPECT_EQ(session->calls, (std::vector<std::string>{"will 4 0.300000"}));
    EXPECT_TRUE(VelluminHelper::UIShown());
}

TEST_F(VelluminHelperTest, OnOs5AShownUiHidesAtOnceTheTurnFollowsAfterAQuarterSecondAndTheUiAfterHalf) {
    UseOs(5);
    Shown();
    VelluminHelper::OnWillRotate(1, 0.3);
    // Sent from within OnWillRotate, before any update has run.
    EXPECT_EQ(session->calls, (std::vector<std::string>{"hide"}));
    EXPECT_FALSE(VelluminHelper::UIShown());
    VelluminHelper::OnDidRotate(4);  // the older path sends no did-rotate
    Updates(60);
    // The delayed turn carries a duration of zero, not the 0.3 it was announced with.
    ASSERT_EQ(session->calls, (std::vector<std::string>{"hide", "will 1 0.000000", "show"}));
    // The timer counts from the turn and each update tests it before adding its step: the re-send comes once
    // 15 steps (0.25 s, give or take the float sum) are counted, the re-show after 30, never in one frame.
    EXPECT_GE(session->frames[1], 16);
    EXPECT_LE(session->frames[1], 17);
    EXPECT_GE(session->frames[2], 31);
    EXPECT_LE(session->frames[2], 32);
    EXPECT_TRUE(VelluminHelper::UIShown());
    EXPECT_FALSE(VelluminHelper::ResendPending());
    EXPECT_FALSE(VelluminHelper::ReshowPending());
}

TEST_F(VelluminHelperTest, OnOs5AHiddenUiOnlyGetsTheTurnAgainAndTurnsBeforeTheSessionAreIgnored) {
    UseOs(5);
    VelluminHelper::OnWillRotate(3, 0.3);
    // Forty updates are about 0.67 s, well past the quarter second after which a remembered turn
    // would have been sent.
    Updates(40);
    EXPECT_TRUE(session->calls.empty());

    Init();
    session->Clear();
    VelluminHelper::OnWillRotate(3, 0.3);
    Updates(60);
    // With the UI hidden beforehand there is neither a "hide" before the turn nor a "show" after
    // it.
    EXPECT_EQ(session->calls, (std::vector<std::string>{"will 3 0.000000"}));
    EXPECT_FALSE(VelluminHelper::UIShown());
}

TEST_F(VelluminHelperTest, OnOs5ASecondTurnBeforeTheFirstIsSentRestartsTheTimerAndSendsTheLastOrientation) {
    UseOs(5);
    Shown();
    VelluminHelper::OnWillRotate(3, 0.3);
    // Ten updates are about 0.17 s, too short for the first turn to be sent.
    Updates(10);
    VelluminHelper::OnWillRotate(4, 0.3);  // the UI is hidden already: nothing more to hide
    Updates(60);
    // The UI was already hidden at the second turn, yet it comes back: the re-show asked for by
    // the first turn is not lost.
    ASSERT_EQ(session->calls, (std::vector<std::string>{"hide", "will 4 0.000000", "show"}));
    // Counted from the second turn at frame 10. Without the restart, the call would come at frame
    // 16 or 17.
    EXPECT_GE(session->frames[1], 10 + 16);
    EXPECT_LE(session->frames[1], 10 + 17);
}

TEST_F(VelluminHelperTest, TheSdksFailuresAreLoggedAndLeaveTheGameGoing) {
    session->raise = true;
    Init();
    EXPECT_TRUE(VelluminHelper::Initialised());
    VelluminHelper::ShowUI();
    VelluminHelper::OnWillRotate(3, 0.3);
    VelluminHelper::HideUI();
    // Init, show, turn and hide were each tried although the one before had raised. The hide is
    // sent because the helper counts the UI as shown even when the SDK's show failed.
    EXPECT_EQ(session->calls.size(), 4u);
    EXPECT_FALSE(VelluminHelper::UIShown());
}

}  // namespace
