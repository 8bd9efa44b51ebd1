/*
 * Drives the static ToastQueue frame by frame with a hand-set clock and checks where a toast is,
 * how long it stays and what it draws. Show puts a toast in the waiting list, one Update makes it
 * current, the next starts its slide, and later ones carry it through showing and closing until
 * the queue drops it. The expected numbers come from the 200x40 banner image, the 480-wide screen
 * and the frame length. Because the queue and its style are static, each test sets them up and
 * clears them again.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Platform/DeviceInfo.h"
#include "engine/UI/Toast.h"
#include "engine/UI/ToastQueue.h"
#include "engine/Utilities/GameClock.h"
#include "tests/engine/display/EngineContentFixture.h"

using Corbel::Framework::Color;
using Corbel::Framework::Vector2;
using Quenby::Platform::DeviceInfo;
using ZellCore::UI::AchievementToast;
using ZellCore::UI::Toast;
using ZellCore::UI::ToastQueue;

namespace {
class ToastQueueTest : public EngineTest::EngineContentFixture {
protected:
    void WriteContent() override {
        // Positions in the tests follow from this size: centred at x 240, the banner spans x 140
        // to 340, and half its height is the 20 in the hidden and shown positions.
        WriteImage("iPhone/toast_bg", 200, 40, {255, 255, 255, 255});
        WriteImage("iPhone/medal", 20, 20, {255, 0, 0, 255});
    }
    void SetUp() override {
        // The base fixture goes first because the queue is handed its cache right after.
        EngineContentFixture::SetUp();
        clock.SetElapsedSeconds(1.0f / 60.0f);
        ToastQueue::Initialize(cache.get());
        ToastQueue::SetStyle("toast_bg", "", Quenby::Content::ContentCache::DebugFont);
    }
    void TearDown() override {
        // The queue holds a raw pointer to the fixture's cache, so it is cleared before the base
        // fixture is torn down.
        ToastQueue::Initialize(nullptr);
        ToastQueue::SetStyle("", "", nullptr);
        EngineContentFixture::TearDown();
    }
    Quenby::Utilities::GameClock clock;
};

TEST_F(ToastQueueTest, BannerSlidesFromAboveTheScreenToItsTopEdgeAndBack) {
    auto toast = std::make_shared<Toast>("Coins", "+50", "", "");
    ToastQueue::Show(toast);
    EXPECT_EQ(toast->GetHiddenPosition(), Vector2(240.0f, -20.0f));  // bottom edge touching the top
    EXPECT_EQ(toast->GetShownPosition(), Vector2(240.0f, 20.0f));    // top edge touching the top
    EXPECT_EQ(toast->Position, toast->GetHiddenPosition());
    // Show places the toast at its hidden position but leaves it waiting; it becomes current in
    // Update.
    EXPECT_EQ(ToastQueue::Current(), nullptr);

    ToastQueue::Update(clock);  // taken from the queue
    EXPECT_EQ(ToastQueue::Current(), toast);
    EXPECT_FALSE(toast->IsShowing);
    ToastQueue::Update(clock);  // started
    EXPECT_TRUE(toast->IsShowing);
    EXPECT_EQ(toast->Position.Y, -20.0f);

    int frames = 0;
    float previous = toast->Position.Y;
    while (!toast->IsClosing) {
        ToastQueue::Update(clock);
        ++frames;
        EXPECT_GE(toast->Position.Y, previous);
        previous = toast->Position.Y;
        // Ends the test if the toast never starts closing, which would otherwise loop forever.
        ASSERT_LT(frames, 200);
    }
    EXPECT_EQ(frames, 60);  // a one-second slide in; a plain toast closes as soon as it is shown
    EXPECT_EQ(toast->Position, toast->GetShownPosition());
    EXPECT_EQ(toast->GetBackground().Position, toast->Position);

    frames = 0;
    while (ToastQueue::Current()) {
        ToastQueue::Update(clock);
        ++frames;
        ASSERT_LT(frames, 200);
    }
    EXPECT_EQ(frames, 60);  // a one-second slide out, and the finished toast dropped on the frame it ends
    EXPECT_TRUE(toast->IsFinished());
}

TEST_F(ToastQueueTest, ToastsShownTogetherAppearOneAfterAnotherInOrder) {
    // The titles must differ, because the loop below notices a new toast by its change of title.
    auto first = std::make_shared<Toast>("One", "a", "", "no-such-sound");
    auto second = std::make_shared<Toast>("Two", "b", "", "");
    ToastQueue::Show(first);
    ToastQueue::Show(second);
    EXPECT_EQ(ToastQueue::WaitingCount(), 2);
    std::vector<std::string> seen;
    // One toast needs about 122 updates: one to be taken, one to start, 60 to slide in and 60 to
    // slide out. Two need about 244, so 400 leaves room to see the queue run empty.
    for (int i = 0; i < 400; ++i) {
        ToastQueue::Update(clock);  // a sound that cannot play is logged, not fatal
        const auto& current = ToastQueue::Current();
        if (current && (seen.empty() || seen.back() != current->Title)) {
            seen.push_back(current->Title);
            // A toast is seen first on the update that takes it from the queue, one update before
            // it starts.
            EXPECT_FALSE(current->IsShowing);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(ToastQueue::Current(), nullptr);
}

TEST_F(ToastQueueTest, AchievementToastHoldsForJustOverItsHoldTime) {
    auto toast = std::make_shared<AchievementToast>("Medal", "Flew far", 2.0f, "medal");
    ToastQueue::Show(toast);
    int shownFrames = 0;
    // Current() is still null before the first Update, so i == 0 lets the loop begin; after that
    // it runs until the toast is dropped.
    for (int i = 0; i < 600 && (ToastQueue::Current() || i == 0); ++i) {
        ToastQueue::Update(clock);
        if (toast->IsShown()) {
            ++shownFrames;
        }
    }
    EXPECT_EQ(shownFrames, 121);

    EXPECT_GT(toast->ShownTime, 2.0f);
    EXPECT_TRUE(toast->IsFinished());
}

TEST_F(ToastQueueTest, AnAchievementToastHeldExactlyItsHoldTimeStaysOneFrameMore) {
    // A quarter second is exact in binary, so two frames add up to exactly 0.5 s. The hold ends
    // when the time is greater than the limit, not equal to it, hence a third counted frame.
    clock.SetElapsedSeconds(0.25f);  // frames whose sums are exact
    auto toast = std::make_shared<AchievementToast>("Medal", "Flew far", 0.5f, "medal");
    ToastQueue::Show(toast);
    int shownFrames = 0;
    for (int i = 0; i < 100 && (ToastQueue::Current() || i == 0); ++i) {
        ToastQueue::Update(clock);
        if (toast->IsShown()) ++shownFrames;
    }
    EXPECT_EQ(shownFrames, 3) << "0.5 s held is not more than 0.5 s";
}

TEST_F(ToastQueueTest, IconSitsAFixedInsetFromTheBannersLeftEdge) {
    struct Case {
        float displayScale;
        float iconX;
    };
    // The banner's left edge is 240 - 100 = 140. The inset from it is 60 at display scale 1 and 30
    // at scale 2, giving icon positions 200 and 170.
    for (const Case c : {Case{2.0f, 240.0f - 100.0f + 30.0f}, Case{1.0f, 240.0f - 100.0f + 60.0f}}) {
        DeviceInfo::DisplayScale = c.displayScale;
        auto toast = std::make_shared<AchievementToast>("Medal", "x", 1.0f, "medal");
        ToastQueue::Show(toast);
        EXPECT_EQ(toast->GetIcon().Position.X, c.iconX) << c.displayScale;
        ASSERT_TRUE(toast->GetIcon().Texture);
    }
    // DisplayScale is static, so it is put back for the code that follows.
    DeviceInfo::DisplayScale = 1.0f;
    auto plain = std::make_shared<Toast>("t", "x", "", "");
    ToastQueue::Show(plain);
    EXPECT_FALSE(plain->GetIcon().Texture);
}

TEST_F(ToastQueueTest, CurrentToastIsDrawnOverWhatWasDrawnBefore) {
    auto toast = std::make_shared<Toast>("Coins", "+50", "", "");
    ToastQueue::Show(toast);
    // Two updates take and start the toast and 60 slide it in, so 62 is exactly enough.
    for (int i = 0; i < 62 && !toast->IsShown(); ++i) {
        ToastQueue::Update(clock);
    }
    ASSERT_TRUE(toast->IsShown());
    device->Clear(Color(0, 0, 0, 255));
    batch->Begin();
    batch->Draw(Quenby::Content::ContentCache::Pixel, Corbel::Framework::Rectangle(0, 0, 480, 320),
                Color(0, 0, 255, 255));
    batch->End();
    batch->Begin();
    ToastQueue::Draw(*batch);
    batch->End();
    // This point lies inside the banner, which covers y 0 to 40 when shown. Blue is 255 in both
    // the white banner and the blue fill, so the red channel is what tells them apart.
    const auto banner = PixelAt(150, 3);
    EXPECT_NEAR(banner[0], 255, 1);
    EXPECT_NEAR(banner[2], 255, 1);
    const auto below = PixelAt(150, 60);
    EXPECT_NEAR(below[0], 0, 1);
    EXPECT_NEAR(below[2], 255, 1);
}

TEST_F(ToastQueueTest, ShowBeforeTheStyleIsSetDropsTheToast) {
    // Undoes the style from SetUp while the cache stays set, so the missing style alone makes Show
    // drop the toast.
    ToastQueue::SetStyle("", "", nullptr);
    ToastQueue::Show(std::make_shared<Toast>("early", "x", "", ""));
    EXPECT_EQ(ToastQueue::WaitingCount(), 0);
}

}  // namespace
