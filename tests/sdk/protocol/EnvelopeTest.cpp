// The envelope, its factory and archive form, page description readers and the kinds' typed readers.
#include <fstream>
#include <sstream>

#include "sdk/protocol/VLServerDataKinds.h"
#include "sdk/protocol/VLUIDescription.h"
#include "tests/sdk/support/SdkTestSupport.h"

class EnvelopeTest : public SdkTest {};

TEST_F(EnvelopeTest, BadEnvelopesFailToDecode) {
    for (const char* text : {"", "[1]", "{", "{\"meta\": {}}", "{\"meta\": {\"type\": \"UIDESC\"}}",
                             "{\"meta\": {\"type\": \"uidesc\"}, \"internal\": {\"url\": \"https://a/\"}}"})
        EXPECT_THROW(VLAbstractServerData::serverDataFromJSONData(std::string(text)), VLDecodeError) << text;
}

TEST_F(EnvelopeTest, AMinimalPageDecodesAndWritesBack) {
    auto d = VLAbstractServerData::serverDataFromJSONData(std::string(R"({"meta": {"type": "uidesc", "timestamp": 1.9}})"));
    auto* page = dynamic_cast<VLUIDescription*>(d.get());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->_fetchPriority(), 10000);
    EXPECT_EQ(page->_uiViewType(), 1);
    EXPECT_DOUBLE_EQ(*page->_timeStamp(), 1.9);
    EXPECT_FALSE(page->dataAvailable());
    auto back = VLJson::parse(*page->JSONRepresentation());
    EXPECT_EQ(back["meta"]["timestamp"], 1);
    EXPECT_FALSE(back.contains("data"));
    EXPECT_EQ(page->JSONRepresentation(), page->JSONRepresentationWithInternal(true));
}

TEST_F(EnvelopeTest, EqualityOrderingAndKinds) {
    auto a = std::make_shared<VLUIDescription>("https://a/", 10, 0), b = std::make_shared<VLUIDescription>("https://a/", 10, 0);
    EXPECT_FALSE(a->isEqual(b.get()));
    a->set_mainDataDictionary(std::make_shared<VLJson>(VLJson{{"x", 1}}));
    b->set_mainDataDictionary(std::make_shared<VLJson>(VLJson{{"x", 1}}));
    b->set_url("https://b/");
    EXPECT_TRUE(a->isEqual(b.get()));
    b->set_fetchPriority(-1);
    EXPECT_EQ(a->fetchComparator(*b), -1);
    VLDeviceToken token(std::string("\x01\xAB\x00\xFF", 4));
    EXPECT_EQ(token._postData(), "01ab00ff");
    EXPECT_TRUE(token.doNotCache());
    VLPlayerData player("");
    EXPECT_TRUE(player.velluminUser());
    EXPECT_EQ(player.velluminFriends(), -1);
    player.setGoods(VLJson::object());
    EXPECT_EQ(player._postData(), "{\"goods\":{}}");
    EXPECT_FALSE(player.goods());
    player.set_mainDataDictionary(std::make_shared<VLJson>(VLJson{{"guestuser", true}, {"velluminfriends", "many"}}));
    EXPECT_FALSE(player.velluminUser());
    EXPECT_EQ(player.velluminFriends(), -1);
    EXPECT_TRUE(Logged("[VLPlayerData] wrong class in velluminFriends"));
}

TEST_F(EnvelopeTest, ACachedImageKeepsItsBytesAcrossArchiveRoundTrips) {
    std::ifstream in(std::string(ZELL_SOURCE_DIR) + "/content/sdkserver/lite/images/banner.png", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    VLImageData image("https://a/i.png");
    image.set_receivedData(bytes.str());
    ASSERT_TRUE(image.imageDataAsUIImage());
    auto once = VLAbstractServerData::initWithCoder(image.encodeWithCoder());
    ASSERT_TRUE(once && once->_image());
    auto twice = VLAbstractServerData::initWithCoder(once->encodeWithCoder());
    ASSERT_TRUE(twice && twice->_image());
    EXPECT_EQ(twice->_url(), "https://a/i.png");
    EXPECT_EQ(twice->_image()->PixelWidth, 4);
}

TEST_F(EnvelopeTest, PageReadersAndCacheWords) {
    VLUIDescription page("", 10, 0);
    page.set_mainDataDictionary(std::make_shared<VLJson>(VLJson::parse(R"({
        "uitype": "TopLevel", "cache": "basedata mutable",
        "groups": [{"title": "g", "items": [{"href": "vellumin://activateui", "text": "Cancel"},
                                            {"href": "x vellumin-activateui://y", "text": "Go"},
                                            {"redirect": null}]}]})")));
    EXPECT_TRUE(page.isCacheControlInitial());
    EXPECT_TRUE(page.isCacheControlMutable());
    EXPECT_FALSE(page.isCacheControlNoCache());
    EXPECT_EQ(page.uiType(), 0);
    EXPECT_EQ(page.uiTypeAsTableViewStyle(), 0);
    EXPECT_TRUE(page.containsActivateUi());
    EXPECT_TRUE(page.uiElementForRedirect());
    page.insertElement(VLJson::object(), 3, 0);
    EXPECT_TRUE(Logged("[VLUIDescription] insertElementAtIndex out of bounds (index)"));
    EXPECT_EQ(page.itemsInGroup(0), 3);
    EXPECT_FALSE(page.elementForItem(-1, 0));
}
