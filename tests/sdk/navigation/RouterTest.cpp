/*
 * Posts links through VLTableLinkCenter and compares what a recording container was asked to do,
 * written as short strings, with what is expected. SetUp builds a container with a top page and
 * takes that page's form model. Link makes links that come from that page, and Route posts one and
 * returns the container's calls as text. Effects outside the container are read afterwards from
 * the notifications, the view services and the log. Later tests call the container directly to
 * check purchase results, the url history and the picture helpers.
 */
#include <gtest/gtest.h>

#include "sdk/data/VLJson.h"

#include "platform/foundation/NotificationCenter.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/network/VLFetchManager.h"
#include "tests/sdk/navigation/RecordingContainer.h"
#include "tests/sdk/views/ViewsTest.h"

using Json = VLJson;

class RouterTest : public ViewsTest {
protected:
    // The top page has to be in place before the form model is asked for, because the model is
    // looked up by that page's url. Writing through form later changes what a submit sends.
    void SetUp() override {
        ViewsTest::SetUp();
        VLFetchManager::releaseSharedInstance();
        container = std::make_unique<RecordingContainer>();
        container->top = std::make_shared<VLUIDescription>("https://127.0.0.1/lite/top.cuid", 10, 0);
        form = container->formModelForUrl(container->top->_url());
    }
    // The container goes first, while the fetch manager and the base fixture's services still
    // exist.
    void TearDown() override {
        container.reset();
        VLFetchManager::releaseSharedInstance();
        ViewsTest::TearDown();
    }
    // The source url is set only while the container has a top page. A test that resets top
    // therefore gets links with no source page.
    VLTableLink Link(const std::string& url, std::set<std::string> flags = {}) {
        VLTableLink l;
        l.url = url;
        l.flags = std::move(flags);
        l.rect = "{{0, 44}, {320, 44}}";
        if (container->top) l.sourceurl = container->top->_url();
        return l;
    }
    // The result is read straight after the post, so the routing has to finish inside it. Only
    // calls is cleared here: pushed, dialogs and the lists in services keep growing from one Route
    // to the next. An empty string means the container recorded no call.
    std::string Route(const VLTableLink& link) {
        container->calls.clear();
        VLTableLinkCenter::post(link);
        std::string out;
        for (const auto& c : container->calls) out += (out.empty() ? "" : "; ") + c;
        return out;
    }

    std::unique_ptr<RecordingContainer> container;
    VLFormModel form;
};

TEST_F(RouterTest, EveryLinkRuleReachesItsAction) {
    struct Row {
        std::string link;
        std::string expected;
    };
    const std::string page = "https://127.0.0.1/lite/";
    // The number comes from the link's last path part and the text from smsText, which gives "sms
    // Come race to 5551234".
    VLTableLink sms = Link("vellumin://create-sms/5551234");
    sms.smsText = "Come race";
    VLTableLink invite = Link("vellumin://facebookinvite");
    invite.invitetext = "Join";
    VLTableLink publish = Link("vellumin://facebookpublish?x=1");
    publish.publishinfo = Json{{"name", "run"}};
    VLTableLink tweetInvite = Link("vellumin://twitterinvite");
    tweetInvite.invitetext = "Join";
    // Row order matters, since the lists checked after the loop are in the order of the rows. An
    // empty expectation means the container recorded nothing. In the affiliate row the scheme word
    // is replaced in the query too, whatever its case, so y=VELLUMIN-AFFILIATE becomes y=http. Of
    // the two vellumin-http rows, the linksynergy address is a redirect and the other one is
    // opened through services.
    const std::vector<std::pair<VLTableLink, std::string>> rows = {
        {Link("vellumin://activateui"), "activate user profiletab"},
        {Link("vellumin://activateuiasguest"), "activate guest profiletab"},
        {Link("vellumin-activateui://" + page + "p.cuid"), "activate user profiletab " + page + "p.cuid"},
        {Link("vellumin-activateuiasguest://" + page + "p.cuid"), "activate guest profiletab " + page + "p.cuid"},
        {Link("vellumin://deactivateui"), "basic"},
        {Link(page + "sign_up_reminder.cuid?a=1"), "basic " + page + "sign_up_reminder.cuid?a=1"},
        {Link("vellumin://facebooklogin"), ""},
        {Link("vellumin://facebooklogout"), ""},
        {invite, ""},
        {publish, ""},
        {Link("vellumin://twitterlogin"), ""},
        {Link("vellumin://twitterlogout/me"), ""},
        {Link("vellumin://twitterpin"), ""},
        {tweetInvite, ""},
        {sms, "sms Come race to 5551234"},
        {Link("itms://itunes.example.com/app/1"), ""},
        {Link("vellumin-affiliate://shop.example.com/x?y=VELLUMIN-AFFILIATE"), "redirect http://shop.example.com/x?y=http"},
        {Link("vellumin-earnvc://127.0.0.1/lite/earn.cuid"), ""},
        {Link("vellumin-http://click.linksynergy.com/a?b=1"), "redirect http://click.linksynergy.com/a?b=1"},
        {Link("vellumin-http://www.example.com/news"), ""},
        {Link("vellumin://gamecenterlogin"), ""},
        {Link("vellumin://gamecenterachievements"), ""},
        {Link("vellumin://gamecenterleaderboards/weekly"), ""},
        {Link("vellumin://gamecentersync"), ""},
        {Link("vellumin://buyvirtualcurrency?productID=coins%2E100"), "block"},
        {Link("x"), ""},
        {Link("vellumin://startchallenge?challengeID=7&gameConfigID=2"), "push https://127.0.0.1/lite/challenge_start?challengeID=7 1"},
        {Link(page + "next.cuid"), "push " + page + "next.cuid 1"},
    };
    std::vector<std::string> notices;
    // One observer with an empty name collects the differently named notifications that the
    // container sends. Its callback writes to the local notices, so it is removed before the test
    // ends.
    Platform::NotificationCenter::Default().AddObserver(this, "", container.get(), [&](const Platform::Notification& n) {
        notices.push_back(n.Name);
    });
    (*form)["pinCode"] = std::string("1234");
    for (const auto& [link, expected] : rows) EXPECT_EQ(Route(link), expected) << *link.url;
    Platform::NotificationCenter::Default().RemoveObserver(this);

    EXPECT_EQ(notices, (std::vector<std::string>{"VelluminFBLogin", "VelluminFBLogout", "VelluminFBInvite", "VelluminFBPublish",
                                                 "VelluminTwitterLogin", "VelluminTwitterLogout", "VelluminTwitterProcessPin",
                                                 "VelluminTwitterInvite"}));
    EXPECT_EQ(services->opened, (std::vector<std::string>{"itms://itunes.example.com/app/1", "http://www.example.com/news"}));
    EXPECT_EQ(services->calls, (std::vector<std::string>{"authenticate", "achievements", "leaderboards:weekly", "sync"}));
    // The product id is percent-decoded on the way: coins%2E100 arrives as coins.100.
    EXPECT_EQ(services->transactions, (std::vector<std::string>{"coins.100"}));
    // The earnvc link is not pushed; its address is kept in the container with https as the
    // scheme. The challenge address below is both pushed and kept, without the gameConfigID.
    EXPECT_EQ(container->_earnVCRedirectUrl(), "https://127.0.0.1/lite/earn.cuid");
    EXPECT_EQ(container->_startChallengeUrl(), "https://127.0.0.1/lite/challenge_start?challengeID=7");
    EXPECT_EQ(services->storeWrites, 4);
}

TEST_F(RouterTest, LinkTestsAreExactWhereTheyShouldBe) {
    // The extra path part stops the link from matching activateui, so it falls through to an
    // ordinary push.
    EXPECT_EQ(Route(Link("vellumin://activateui/more")), "push vellumin://activateui/more 1");
    EXPECT_EQ(Route(Link("vellumin://gamecenterleaderboards")), "");
    // Without a board name after the link, the request is for the whole set and is recorded as
    // (all).
    EXPECT_EQ(services->calls.back(), "leaderboards:(all)");
    EXPECT_EQ(Route(Link("vellumin://create-sms/555")), "");  // no text
    EXPECT_TRUE(Logged("Unable to find body text for SMS message"));
    EXPECT_EQ(Route(Link("vellumin://facebookinvite")), "");
    EXPECT_TRUE(Logged("no invite text in Facebook invite link"));
    // The space keeps the address from becoming a Url, so there is a log line and no push.
    EXPECT_EQ(Route(Link("https://127.0.0.1/lite/bad page.cuid")), "");
    EXPECT_TRUE(Logged("Failed to create destination Url"));
    EXPECT_EQ(Route(Link("vellumin://buyvirtualcurrency")), "");
    EXPECT_TRUE(Logged("Didn't get a productID parameter"));
    // Links from another container's page are not this container's.
    RecordingContainer other;
    VLGenericTableViewController foreign(std::make_shared<VLUIDescription>("https://127.0.0.1/lite/f.cuid", 10, 0), nullptr, &other,
                                         std::nullopt, std::nullopt, false);
    VLTableLink l = Link("https://127.0.0.1/lite/next.cuid");
    // Link still gave this link the source url of this container's top page. The page pointer
    // decides who handles it, and the page's alive token goes with that pointer.
    l.page = &foreign;
    l.pageAlive = foreign.aliveToken();
    container->calls.clear();
    VLTableLinkCenter::post(l);
    EXPECT_TRUE(container->calls.empty());
    EXPECT_EQ(other.calls.back(), "push https://127.0.0.1/lite/next.cuid 1");
}

TEST_F(RouterTest, FormsArePostedAsJsonOrUrlEncodedAndNeverLogged) {
    (*form)["name"] = std::string("Ann");
    (*form)["password"] = std::string("pa55word");
    (*form)["news"] = int32_t(1);
    // The nostackpush flag turns the recorded "1" into "0 nostack". In the body the keys are in
    // sorted order and the remember-me entry is added to the form's own values.
    EXPECT_EQ(Route(Link("https://127.0.0.1/lite/invite/sms?x", {"formsubmit", "nostackpush"})),
              "push https://127.0.0.1/lite/invite/sms?x 0 nostack");
    auto posted = container->pushed.back();
    EXPECT_EQ(*posted->_postData(),
              R"({"_spring_security_remember_me":"true","name":"Ann","news":1,"password":"pa55word"})");
    EXPECT_EQ(posted->_sourceUrl(), container->top->_url());
    EXPECT_EQ(container->_createSmsUrl(), "https://127.0.0.1/lite/invite/sms?x");

    // The url-encoded body leaves out news, the integer value, which the JSON body above carried
    // as 1.
    Route(Link("https://127.0.0.1/lite/login", {"formsubmiturlencoded"}));
    EXPECT_EQ(*container->pushed.back()->_postData(), "_spring_security_remember_me=true&name=Ann&password=pa55word");
    // Runs after both submits, so the log lines of the JSON and the url-encoded route are both
    // searched.
    for (const auto& line : log) {
        EXPECT_EQ(line.find("pa55word"), std::string::npos) << line;
        EXPECT_EQ(line.find("Ann"), std::string::npos) << line;
    }

    // A picture form asks the container for a picker; a submit without a form model is a plain page.
    EXPECT_EQ(Route(Link("https://127.0.0.1/lite/photo", {"imagesubmitcamera", "nostackpush"})),
              "picker 1 https://127.0.0.1/lite/photo {{0, 44}, {320, 44}}");
    // With no top page the link has no source url, so no form is found and the push carries no
    // post data.
    container->top.reset();
    EXPECT_EQ(Route(Link("https://127.0.0.1/lite/plain", {"formsubmit"})), "push https://127.0.0.1/lite/plain 1");
    EXPECT_FALSE(container->pushed.back()->_postData());
}

TEST_F(RouterTest, PurchasesBlockInputAndPostTheirResult) {
    services->canPay = false;
    // When payment is not possible a dialog is recorded and no "block", so there is no input to
    // release afterwards.
    EXPECT_EQ(Route(Link("vellumin://buyvirtualcurrency?productID=gems")), "dialog");
    auto element = container->dialogs.back()->flatUIElement();
    EXPECT_EQ((*element)["title"], "Unable to Purchase");
    services->canPay = true;
    Route(Link("vellumin://buyvirtualcurrency?productID=gems"));
    // The container itself is the payment observer, which is why the results below are handed
    // directly to it.
    ASSERT_EQ(services->observer, container.get());

    container->calls.clear();
    // With true as the second argument the input is released but no result page is pushed, even
    // though an error text is given.
    container->transactionFinishedWithError(std::string("declined"), true, "gems", std::nullopt);
    EXPECT_EQ(container->calls, (std::vector<std::string>{"unblock"}));
    container->transactionFinishedWithError(std::string("declined"), false, "gems", std::nullopt);
    EXPECT_EQ(*container->pushed.back()->_postData(), R"({"error":"declined","productID":"gems"})");
    EXPECT_EQ(container->calls.back(), "push " + VLServerConfig::pageBase() + "buy_virtual_currency.cuid 0 nostack");
    // A missing error leaves its key out of the body, and so does a missing receipt in the case
    // above; neither is sent as null.
    container->transactionFinishedWithError(std::nullopt, false, "gems", std::string("UkVD"));
    EXPECT_EQ(*container->pushed.back()->_postData(), R"({"productID":"gems","receipt":"UkVD"})");
}

TEST_F(RouterTest, HistoryAndPictureHelpers) {
    VLNavControllerBase& base = *container;
    // On an empty history, setting the offset and removing the last item do nothing, and the last
    // item is null.
    base.updatePreviousUrlHistoryItemWithOffset({3, 4});
    base.removeLastUrlHistoryItem();
    EXPECT_EQ(base.lastUrlHistoryItem(), nullptr);
    base.addUrlHistoryItemWithUrl("a");
    base.addUrlHistoryItemWithUrl("b");
    base.addUrlHistoryItemWithUrl("a");
    // The offset goes to the newest item, index 2, not to the first "a" at index 0.
    base.updatePreviousUrlHistoryItemWithOffset({0, 88});
    // Both items with the url "a" are renamed, and the offset set on the second one stays.
    // Duplicates are kept, so the count is still 3.
    base.updateurlHistoryForUrl("a", "c");
    EXPECT_EQ(base._viewUrlStack()[0]._url(), "c");
    EXPECT_EQ(base._viewUrlStack()[2]._url(), "c");
    EXPECT_EQ(base._viewUrlStack()[2]._rowOffset().y, 88);
    EXPECT_EQ(base.urlHistoryCount(), 3u);

    auto square = std::make_shared<Platform::DecodedImage>();
    square->PixelWidth = square->PixelHeight = 4;
    square->Rgba.assign(64, 9);
    // A picture that is already square comes back as the same object, without a copy.
    EXPECT_EQ(VLNavControllerBase::makeSquareImageFromImage(square), square);
    auto wide = std::make_shared<Platform::DecodedImage>();
    wide->PixelWidth = 300;
    wide->PixelHeight = 200;
    wide->Rgba.assign(300 * 200 * 4, 0);
    // The crop is centred: (300 - 200) / 2 = 50 columns are cut from the left, so its first pixel
    // is column 50 of row 0, at byte 200.
    wide->Rgba[(0 * 300 + 50) * 4] = 77;  // the crop's first pixel
    auto cropped = VLNavControllerBase::makeSquareImageFromImage(wide);
    EXPECT_EQ(cropped->PixelWidth, 200);
    EXPECT_EQ(cropped->Rgba[0], 77);
    // 114 pixels of 32 bits take 456 bytes; the row is padded to 464, the next multiple of 16.
    EXPECT_EQ(VLNavControllerBase::resizedRowBytes(114, 32, 8), 464u);
    EXPECT_EQ(VLNavControllerBase::makeResizedImage(114, 114, *cropped)->PixelWidth, 114);
}
