#include <gtest/gtest.h>

#include "platform/host/RunLoop.h"
#include "platform/openurl/OpenUrl.h"
#include "sdk/core/VLLog.h"
#include "sdk/navigation/VLHelperControllers.h"
#include "sdk/views/VLViewServices.h"
#include "tests/sdk/navigation/LiveServer.h"
#include "tests/sdk/support/Restore.h"

// The follower against the local server. Its request carries none of the SDK's headers, so the server (which
// checks them on every path) answers its redirect route with a refusal: the chain ends at the first URL.
TEST(RedirectTest, OpensTheUrlTheChainEndsAtBeforeItsCompletionRunsAndSendsNoSdkHeaders) {
    LiveServer live(ZELL_VIEWS_SERVER_DIR);
    std::vector<std::string> log;
    VLLogSink::Set([&](const std::string& line) { log.push_back(line); });
    AtExit quiet([] { VLLogSink::Set(nullptr); });
    Platform::OpenUrl::Reset();
    int completions = 0;
    size_t openedAtCompletion = 99;
    VLRedirectViewController follower([&] { ++completions, openedAtCompletion = Platform::OpenUrl::Opened().size(); },
                                      live.Base() + "/lite/hop1");
    follower.view();
    EXPECT_TRUE(live.RunUntil([&] { return completions > 0; }));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(live.Refusal("/lite/hop1"), "no application id");
    ASSERT_EQ(Platform::OpenUrl::Opened().size(), 1u);
    EXPECT_EQ(Platform::OpenUrl::Opened()[0], live.Base() + "/lite/hop1");
    EXPECT_EQ(openedAtCompletion, 1u);

    VLRedirectViewController failing([&] { ++completions; }, "https://127.0.0.1:1/lite/nothing");
    failing.view();
    EXPECT_TRUE(live.RunUntil([&] { return completions > 1; }));
    EXPECT_EQ(Platform::OpenUrl::Opened().size(), 1u);
}
