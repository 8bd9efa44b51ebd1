#pragma once
// What the embedded UI's tests share: a session live against the local test server serving the embedded fixture
// pages, on a phone or a tablet, with the toolkit's top window as the session's window.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/host/DeviceFacts.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "sdk/views/VLToolkitWindow.h"
#include "tests/sdk/network/ServerFixture.h"

class EmbeddedBase : public ServerTest {
protected:
    virtual std::string Device() const { return "phone"; }
    bool Pad() const { return Device() == "tablet"; }
    // Lets the test's UI go before the session and the run loop are emptied.
    virtual void ReleaseUi() {}

    void SetUp() override {
        savedDevice_ = Platform::DeviceFacts::Current();
        Platform::DeviceFacts::SetCurrent(Platform::DeviceFacts::ForDevice(Device(), "6.1"));
        fixtures = ZELL_EMBEDDED_SERVER_DIR;
        ServerTest::SetUp();
        Platform::UI::Animation::Reset();
        Platform::UI::Window::ResetTop();
        session = &Live();
        VLSessionServices::current().windows = nullptr;
        VLToolkitWindow::install();
    }
    void TearDown() override {
        // A failure shows the SDK's last log lines.
        if (HasFailure())
            for (size_t i = log.size() > 60 ? log.size() - 60 : 0; i < log.size(); ++i) std::fprintf(stderr, "%s\n", log[i].c_str());
        ReleaseUi();
        ReleaseSingletons();
        Platform::RunLoop::Main().Reset();
        Platform::UI::Window::ResetTop();
        Platform::UI::Animation::Reset();
        ServerTest::TearDown();
        Platform::DeviceFacts::SetCurrent(savedDevice_);
    }
    // Runs the loop for that much virtual time.
    void RunFor(double seconds) {
        auto& loop = Platform::RunLoop::Main();
        bool done = false;
        loop.PerformAfter(int64_t(seconds * 1e7), [&] { done = true; });
        while (!done && loop.RunOne()) {
        }
    }

    VLPrivateSession* session = nullptr;

private:
    Platform::DeviceFacts savedDevice_;
};
