#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/alerts/AlertView.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/host/HostClock.h"
#include "platform/host/HostDisplay.h"
#include "platform/host/RunLoop.h"

namespace {

using Platform::AlertView;

class AlertViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::HostClock::SetVirtual(true);
        Platform::RunLoop::Main().Reset();
        AlertView::Reset();
    }
    void TearDown() override {
        AlertView::Reset();
        AlertView::WaitingTick = nullptr;
        Platform::RunLoop::Main().Reset();
        Platform::HostClock::SetVirtual(false);
    }
    static AlertView::Alert Make(std::vector<std::string> buttons, std::vector<int>* presses) {
        AlertView::Alert a;
        a.Title = "Title";
        a.Message = "Message";
        a.Buttons = std::move(buttons);
        a.Done = [presses](int i) { presses->push_back(i); };
        return a;
    }
};

TEST_F(AlertViewTest, TheFrontAlertIsAnsweredByItsButtonsAndTheNextComesUp) {
    std::vector<int> first, second;
    AlertView::Show(Make({"Cancel", "OK"}, &first));
    AlertView::Show(Make({"Close"}, &second));
    EXPECT_EQ(AlertView::ShownCount(), 2u);
    EXPECT_FALSE(AlertView::Answer(2));  // no third button: refused, the alert stays
    EXPECT_TRUE(AlertView::IsShown());
    EXPECT_TRUE(AlertView::Answer(1));
    EXPECT_EQ(first, std::vector<int>{1});
    EXPECT_EQ(AlertView::Current().Buttons, std::vector<std::string>{"Close"});
    EXPECT_TRUE(AlertView::Answer(0));
    EXPECT_EQ(second, std::vector<int>{0});
    EXPECT_FALSE(AlertView::IsShown());
    EXPECT_THROW(AlertView::Show(Make({}, &first)), std::invalid_argument);
    EXPECT_THROW(AlertView::Show(Make({"a", "b", "c", "d"}, &first)), std::invalid_argument);
}

TEST_F(AlertViewTest, AnAnswerGivenBeforeTheAlertPressesItOnALaterTurnOfTheRunLoop) {
    std::vector<int> presses;
    EXPECT_TRUE(AlertView::Answer(1));
    EXPECT_EQ(AlertView::PendingAnswers(), 1u);
    AlertView::Show(Make({"Cancel", "Buy"}, &presses));
    EXPECT_TRUE(presses.empty());  // never inside the caller's Show
    ASSERT_TRUE(Platform::RunLoop::Main().RunOne());
    EXPECT_EQ(presses, std::vector<int>{1});
    EXPECT_FALSE(AlertView::IsShown());
    EXPECT_EQ(AlertView::PendingAnswers(), 0u);
}

// A script's answers press in the order it gave them, whenever the alerts come: a yes kept for a question is not
// overtaken by a later answer given as the question comes up, and a kept answer an alert has no button for leaves it
// to the next kept one.
TEST_F(AlertViewTest, AnswersPressInTheOrderGivenWhenAKeptOneStillWaits) {
    std::vector<int> presses;
    for (int index : {1, 2, 0}) AlertView::Answer(index);
    AlertView::Show(Make({"Decline", "Accept"}, &presses));
    EXPECT_TRUE(AlertView::Answer(0));
    EXPECT_TRUE(presses.empty());
    ASSERT_TRUE(Platform::RunLoop::Main().RunOne());
    EXPECT_EQ(presses, std::vector<int>{1});
    EXPECT_EQ(AlertView::PendingAnswers(), 3u);
    AlertView::Show(Make({"OK"}, &presses));
    for (int turn = 0; turn < 4 && AlertView::IsShown(); ++turn) Platform::RunLoop::Main().RunOne();
    EXPECT_EQ(presses, (std::vector<int>{1, 0}));
    EXPECT_EQ(AlertView::PendingAnswers(), 1u);
}

TEST_F(AlertViewTest, AHeadlessAlertKeepsFrameTicksCountingWhileItWaits) {
    Platform::HostDisplay::OpenHeadless();
    int ticks = 0;
    AlertView::WaitingTick = [&] { ++ticks; };
    std::vector<int> presses;
    AlertView::Show(Make({"OK"}, &presses));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Platform::RunLoop::Main().RunOne());
    EXPECT_EQ(ticks, 3);
    AlertView::Answer(0);
    EXPECT_FALSE(Platform::RunLoop::Main().HasTimers());  // the wait ends with the alert
    Platform::HostDisplay::Close();
}

// What a player would see, in the log of a headless run: each alert as it comes to the front, not while it queues.
TEST_F(AlertViewTest, AHeadlessAlertIsLoggedWithItsTitleMessageAndButtonsAsItComesUp) {
    std::vector<int> presses;
    Platform::HostDisplay::OpenHeadless();
    AlertView::Alert first = Make({"Cancel", "Accept"}, &presses);
    first.Title = "Rematch?";
    first.Message = "Bob asks for another series.";
    AlertView::Alert second = Make({"OK"}, &presses);
    second.Title = "Bob disconnected";
    second.Message = "The connection timed out.";
    testing::internal::CaptureStderr();
    AlertView::Show(std::move(first));
    AlertView::Show(std::move(second));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "alert \"Rematch?\": Bob asks for another series. [Cancel | Accept]\n");
    testing::internal::CaptureStderr();
    AlertView::Answer(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "alert \"Bob disconnected\": The connection timed out. [OK]\n");
    testing::internal::CaptureStderr();
    AlertView::Answer(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    Platform::HostDisplay::Close();
}

// An alert whose question no longer stands is taken down unanswered, at the front or queued: its Withdrawn is called,
// never its Done, the next one comes up (logged as it does), a kept answer presses that one, and the wait's frames end
// with the last. One already answered is not there to take down.
TEST_F(AlertViewTest, AnAlertTakenDownGoesUnansweredAndTheNextComesUp) {
    Platform::HostDisplay::OpenHeadless();
    std::vector<int> presses;
    int withdrawn = 0;
    AlertView::Alert question = Make({"Decline", "Accept"}, &presses);
    question.Title = "Rematch";
    question.Withdrawn = [&] { ++withdrawn; };
    AlertView::Alert queued = question;
    queued.Title = "Queued";
    AlertView::Alert last = Make({"OK"}, &presses);
    last.Title = "Bob disconnected";
    last.Message = "The peer left.";
    const uint64_t front = AlertView::Show(std::move(question)), behind = AlertView::Show(std::move(queued));
    AlertView::Show(std::move(last));
    EXPECT_NE(front, behind);
    EXPECT_TRUE(AlertView::Withdraw(behind));
    EXPECT_EQ(AlertView::ShownCount(), 2u);
    EXPECT_EQ(AlertView::Current().Title, "Rematch");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(AlertView::Withdraw(front));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "alert \"Rematch\": taken down\nalert \"Bob disconnected\": The peer left. [OK]\n");
    EXPECT_EQ(withdrawn, 2);
    EXPECT_TRUE(presses.empty());
    EXPECT_FALSE(AlertView::Withdraw(front));
    EXPECT_TRUE(AlertView::Answer(0));
    EXPECT_EQ(presses, std::vector<int>{0});
    EXPECT_FALSE(AlertView::IsShown());
    EXPECT_FALSE(Platform::RunLoop::Main().HasTimers());
    // An answer kept for the next alert presses the one behind a question taken down.
    AlertView::Answer(1);
    const uint64_t again = AlertView::Show(Make({"Decline", "Accept"}, &presses));
    AlertView::Show(Make({"No", "Yes"}, &presses));
    AlertView::Withdraw(again);
    ASSERT_TRUE(Platform::RunLoop::Main().RunOne());
    EXPECT_EQ(presses, (std::vector<int>{0, 1}));
    EXPECT_FALSE(AlertView::IsShown());
    Platform::HostDisplay::Close();
}

TEST_F(AlertViewTest, WindowClicksAndKeysFindTheirButtons) {
    std::vector<int> presses;
    AlertView::Show(Make({"Cancel", "One", "Two"}, &presses));
    const auto layout = AlertView::LayoutFor(960, 640, 3);
    ASSERT_EQ(layout.Buttons.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto& b = layout.Buttons[size_t(i)];
        EXPECT_EQ(AlertView::ButtonAt(960, 640, b.X + b.Width / 2, b.Y + b.Height / 2), i);
    }
    EXPECT_EQ(AlertView::ButtonAt(960, 640, 2, 2), -1);
    EXPECT_EQ(AlertView::ButtonForKey(SDLK_ESCAPE), 0);
    EXPECT_EQ(AlertView::ButtonForKey(SDLK_RETURN), 1);
    EXPECT_EQ(AlertView::ButtonForKey(SDLK_2), 2);
    EXPECT_EQ(AlertView::ButtonForKey(SDLK_a), -1);
    AlertView::Answer(0);
    AlertView::Show(Make({"OK"}, &presses));
    EXPECT_EQ(AlertView::ButtonForKey(SDLK_RETURN), 0);  // Enter on a lone button presses it
    EXPECT_EQ(AlertView::ButtonForKey(SDLK_1), -1);
    AlertView::Answer(0);
    // An alert whose cancel button acts names the button Escape presses; one it does not have is the cancel button.
    for (const auto& [escape, pressed] : {std::pair{1, 1}, std::pair{2, 0}, std::pair{-1, 0}}) {
        AlertView::Alert spends = Make({"Unlock", "Not now"}, &presses);
        spends.EscapeButton = escape;
        AlertView::Show(std::move(spends));
        EXPECT_EQ(AlertView::ButtonForKey(SDLK_ESCAPE), pressed) << escape;
        EXPECT_EQ(AlertView::ButtonForKey(SDLK_0), 0);
        AlertView::Answer(0);
    }
}

TEST(AnalyticsClientTest, SessionsAndEventsAreAppendedAsJsonLines) {
    const auto path = std::filesystem::path(testing::TempDir()) / ("analytics_" + std::to_string(::getpid()) + ".jsonl");
    std::filesystem::remove(path);
    Platform::AnalyticsClient::SetPath(path.string());
    Platform::AnalyticsClient::SetAppVersion("1.0");
    Platform::AnalyticsClient::StartSession("key");
    Platform::AnalyticsClient::LogEvent("plain");
    Platform::AnalyticsClient::LogEvent("w1_1", {{"time", "12.5"}, {"bad", std::string("\xff")}});
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["session"], "key");
    EXPECT_EQ(lines[0]["version"], "1.0");
    EXPECT_EQ(lines[1], (nlohmann::json{{"event", "plain"}}));
    EXPECT_EQ(lines[2]["parameters"]["time"], "12.5");
    EXPECT_EQ(lines[2]["parameters"]["bad"], "\xEF\xBF\xBD");  // not UTF-8: replaced, the line still written
    Platform::AnalyticsClient::SetPath("");
    std::filesystem::remove(path);
}

}  // namespace
