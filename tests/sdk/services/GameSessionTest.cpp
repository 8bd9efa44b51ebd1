#include "tests/sdk/services/ServiceFakes.h"

class GameSessionTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Platform::NotificationCenter::Default().AddObserver(
            this, VLGameSessionConfigurationUpdateNotification, nullptr, [this](const Platform::Notification& n) {
                // "config" is the configuration itself, never a flat text beside others.
                EXPECT_FALSE(n.String("config"));
                EXPECT_FALSE(n.UserInfo.count("configtype"));
                EXPECT_FALSE(n.UserInfo.count("configuration"));
                const Platform::NotificationDictionary* config = n.Dictionary(VLGameSessionConfigKey);
                auto field = [config](const char* key) {
                    if (!config || !config->count(key)) return std::string("-");
                    auto text = std::get_if<std::string>(&config->at(key));
                    return text ? *text : std::string("?");
                };
                announced.push_back(std::string(*n.Integer("success") ? "yes " : "no ") + field("name"));
                carried.push_back(field("type") + " " + field("configuration"));
            });
    }
    void TearDown() override {
        Platform::NotificationCenter::Default().RemoveObserver(this);
        ServicesTest::TearDown();
    }
    std::vector<std::string> announced;
    // The type and document each announcement carried.
    std::vector<std::string> carried;
};

TEST_F(GameSessionTest, DownloadedOnceEnabledCachedAndServedNextLaunch) {
    Activated();
    auto& g = VLGameSession::sharedInstance();
    g.setEnableKeychainAccess(true);
    g.downloadConfiguration();
    EXPECT_TRUE(net->queued.empty());  // downloads not enabled
    g.setDownloadConfigurationsEnabled(true);
    std::string url = g.urlForConfigurationData();
    ASSERT_EQ(net->queued.size(), 1u);
    EXPECT_EQ(net->queued[0], url + " 12 700");
    net->held[url] = {VLServerDataType::ConfigurationData, true,
                      {{"name", "variant-b"}, {"type", "json"}, {"configuration", "{\"speed\": 2}"}}};
    net->arrive(url, 1);
    EXPECT_EQ(announced, std::vector<std::string>{"yes variant-b"});
    EXPECT_EQ(carried, std::vector<std::string>{"json {\"speed\": 2}"});
    // Within a day: answered from memory; a day and a second later: fetched again; 2 days in the future too.
    now += 86400;
    g.downloadConfiguration();
    EXPECT_EQ(net->queued.size(), 1u);
    EXPECT_EQ(announced.back(), "yes variant-b");
    now += 1;
    g.downloadConfiguration();
    EXPECT_EQ(net->queued.size(), 2u);
    net->arrive(url, 3);  // a failed fetch keeps what is held
    EXPECT_EQ(announced.back(), "no variant-b");
    EXPECT_EQ(g.gameSessionAnalytics().at("configuration"), VLValue("variant-b"));
    // Next launch: the keychain serves it on the next run-loop turn, and the time stamp survives.
    ReleaseSingletons();
    VLGameSession::releaseSharedInstance();
    Restart();
    Activated();
    auto& again = VLGameSession::sharedInstance();
    EXPECT_EQ(again.gameSessionAnalytics().at("configuration"), VLValue("none"));  // keychain access starts off
    again.setEnableKeychainAccess(true);
    EXPECT_EQ(again.gameSessionAnalytics().at("configuration"), VLValue("variant-b"));
    announced.clear();
    RunLoopTurns();
    EXPECT_EQ(announced, std::vector<std::string>{"yes variant-b"});
    now -= 2 * 86400 + 10;  // a time stamp 2 days in the future also fetches
    again.setDownloadConfigurationsEnabled(true);
    EXPECT_EQ(net->queued.size(), 3u);
}

// Without a configuration a failed fetch announces no success and no "config"; a configuration made from text is
// announced with its whole content.
TEST_F(GameSessionTest, AnnouncementsCarryTheConfigurationOnlyWhileOneIsHeld) {
    Activated();
    auto& g = VLGameSession::sharedInstance();
    g.setDownloadConfigurationsEnabled(true);
    net->arrive(g.urlForConfigurationData(), 3);
    g.initialiseConfigurationWithDataString("<speed>2</speed>", "xml");
    EXPECT_EQ(announced, (std::vector<std::string>{"no -", "yes default"}));
    EXPECT_EQ(carried, (std::vector<std::string>{"- -", "xml <speed>2</speed>"}));
}

TEST_F(GameSessionTest, UsageEventsAndTheInstallEventOnce) {
    auto& g = VLGameSession::sharedInstance();
    g.logApplicationInstallEvent();
    g.logUsageForId(VLValue(std::string(300, 'u')), VLValue(VLValue::Dictionary{{"level", int32_t(3)}}));
    EXPECT_THROW(g.logUsageForId(VLValue(""), std::nullopt), VLInternalInconsistency);
    EXPECT_THROW(g.logUsageForId(VLValue(int32_t(1)), std::nullopt), VLInternalInconsistency);
    EXPECT_THROW(g.logUsageForId(VLValue("x"), VLValue("not a dictionary")), VLInternalInconsistency);
    VLGameSession::releaseSharedInstance();
    Restart();
    VLGameSession::sharedInstance().logApplicationInstallEvent();
    auto list = VLDataStore::sharedInstance().valueForKey("gameusagedata")->get<VLValue::Array>();
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].get<VLValue::Array>()->at(1), VLValue("GAME_APP_INSTALL"));
    EXPECT_TRUE((*list)[0].get<VLValue::Array>()->at(2).isNull());
    EXPECT_EQ(list->at(1).get<VLValue::Array>()->at(1).string()->size(), 255u);
    EXPECT_TRUE(Logged("Usage Id is too long - 300 characters.  Trimming usage Id"));
}

// Ids are cut at 255 characters, whatever their bytes: never inside a character, never short of 255.
TEST_F(GameSessionTest, LongUsageIdsAreCutAt255Characters) {
    auto& g = VLGameSession::sharedInstance();
    const std::string e = "\xC3\xA9", clef = "\xF0\x9D\x84\x9E";  // é (2 bytes), a musical clef (4 bytes)
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Case {
        std::string id, kept;
    } cases[] = {
        {repeat(e, 300), repeat(e, 255)},
        {"a" + repeat(clef, 300), "a" + repeat(clef, 254)},
        {repeat(e, 255), repeat(e, 255)},  // 510 bytes but 255 characters: kept whole
    };
    for (const auto& c : cases) g.logUsageForId(VLValue(c.id), std::nullopt);
    auto list = VLDataStore::sharedInstance().valueForKey("gameusagedata")->get<VLValue::Array>();
    ASSERT_EQ(list->size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(*list->at(i).get<VLValue::Array>()->at(1).string(), cases[i].kept) << i;
    EXPECT_TRUE(Logged("Usage Id is too long - 301 characters.  Trimming usage Id"));
}
