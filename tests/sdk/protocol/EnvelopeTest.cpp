// The envelope, its factory and archive form, page description readers and the kinds' typed readers.
#include <climits>
#include <fstream>
#include <sstream>

#include "sdk/data/VLJson.h"

#include "sdk/data/VLValueJson.h"
#include "sdk/protocol/VLServerDataKinds.h"
#include "sdk/protocol/VLUIDescription.h"
#include "tests/sdk/support/SdkTestSupport.h"

class EnvelopeTest : public SdkTest {};

TEST_F(EnvelopeTest, BadEnvelopesFailToDecode) {
    // The type word is case-sensitive: "UIDESC" is refused although "uidesc" decodes in the tests
    // below. The last text has that good type, so it is the internal block holding nothing but a
    // url that makes it fail.
    for (const char* text : {"", "[1]", "{", "{\"meta\": {}}", "{\"meta\": {\"type\": \"UIDESC\"}}",
                             "{\"meta\": {\"type\": \"uidesc\"}, \"internal\": {\"url\": \"https://a/\"}}"})
        EXPECT_THROW(VLAbstractServerData::serverDataFromJSONData(std::string(text)), VLDecodeError) << text;
}

namespace {
// A page envelope whose deepest value (an empty array under "data") lies the given number of levels below it.
std::string DeepPage(int levels) {
    // The value of "items" already sits at level 2, below the envelope and "data", so levels - 1
    // arrays put the innermost at the level asked for: 64 gives 63 arrays on levels 2 to 64. Pass
    // 2 or more; with 1, "items" has no value and the text is not JSON.
    return R"({"meta": {"type": "uidesc"}, "data": {"items": )" + std::string(levels - 1, '[') +
           std::string(levels - 1, ']') + "}}";
}
}  // namespace

// Answers nested deeper than the limit are refused while they are read (no recursive copy or walk ever sees them);
// the same limit holds for every conversion of JSON into stored values and back.
TEST_F(EnvelopeTest, AnswersNestedTooDeepFailToDecodeAndConversionsKeepTheLimit) {
    // 65 is the first depth past the limit. The two large depths would strain the call stack if
    // the text were read or freed recursively before being refused.
    for (int levels : {65, 20000, 200000}) {
        try {
            VLAbstractServerData::serverDataFromJSONData(DeepPage(levels));
            ADD_FAILURE() << levels << " levels decoded";
        } catch (const VLDecodeError& e) {
            // Too much depth is reported with this general decode message, so a caller cannot tell
            // the cause from the text.
            EXPECT_STREQ(e.what(), "Unable to decode data") << levels;
        }
    }
    // The envelope is level 0: a value at level 64 is the deepest an answer holds.
    auto page = VLAbstractServerData::serverDataFromJSONData(DeepPage(64));
    ASSERT_TRUE(page && page->_mainDataDictionary());
    // 65 arrays: the outermost at level 0, the innermost at level 64.
    EXPECT_TRUE(VLValueJson::parse(std::string(65, '[') + std::string(65, ']')));
    // One more array puts the innermost at level 65.
    EXPECT_FALSE(VLValueJson::parse(std::string(66, '[') + std::string(66, ']')));
    // Plain values count as a level too: the 1 inside 65 arrays lies at level 65, so this fails
    // where the same arrays left empty pass.
    EXPECT_FALSE(VLValueJson::parse(std::string(65, '[') + "1" + std::string(65, ']')));
    EXPECT_FALSE(VLValueJson::parse("[1,"));

    // A JSON value built deeper than the limit converts with its deep part cut, and back again.
    VLJson deep = "leaf";
    for (int i = 0; i < 200; ++i) deep = VLJson::array({std::move(deep)});
    VLValue value = VLValueJson::toValue(deep);
    // The result is exactly the limit, so the conversion trims what lies too deep and keeps the
    // rest instead of dropping the whole value.
    EXPECT_EQ(value.nesting(1000), VLMaxNesting);
    VLValue stored = VLValue::Array{};
    // The extra 1 gives each array a second element, so the cut is also made on arrays that hold
    // more than the nested one.
    for (int i = 0; i < 200; ++i) stored = VLValue(VLValue::Array{std::move(stored), 1});
    VLJson written = VLValueJson::toJson(stored);
    EXPECT_EQ(VLValueJson::toValue(written).nesting(1000), VLMaxNesting);
    // The dictionary uses up one level itself, which leaves one fewer for the value under "a".
    EXPECT_EQ(VLValueJson::toDictionary(VLJson{{"a", deep}})["a"].nesting(1000), VLMaxNesting - 1);
}

TEST_F(EnvelopeTest, AMinimalPageDecodesAndWritesBack) {
    auto d = VLAbstractServerData::serverDataFromJSONData(std::string(R"({"meta": {"type": "uidesc", "timestamp": 1.9}})"));
    auto* page = dynamic_cast<VLUIDescription*>(d.get());
    ASSERT_TRUE(page);
    // With nothing but a meta block, the priority and view type come from defaults.
    EXPECT_EQ(page->_fetchPriority(), 10000);
    EXPECT_EQ(page->_uiViewType(), 1);
    EXPECT_DOUBLE_EQ(*page->_timeStamp(), 1.9);
    EXPECT_FALSE(page->dataAvailable());
    auto back = *VLValueJson::parse(*page->JSONRepresentation());
    // The timestamp keeps its fraction in memory but is written as a whole number, 1.9 becoming 1,
    // so a page read back from its JSON can carry a slightly earlier time.
    EXPECT_EQ(back["meta"]["timestamp"], 1);
    EXPECT_FALSE(back.contains("data"));
    // This page came without an internal block, and asking for one adds nothing to the text.
    EXPECT_EQ(page->JSONRepresentation(), page->JSONRepresentationWithInternal(true));
}

TEST_F(EnvelopeTest, EqualityOrderingAndKinds) {
    auto a = std::make_shared<VLUIDescription>("https://a/", 10, 0), b = std::make_shared<VLUIDescription>("https://a/", 10, 0);
    // Pages without data are not equal, even when built from the same arguments.
    EXPECT_FALSE(a->isEqual(b.get()));
    a->set_mainDataDictionary(std::make_shared<VLJson>(VLJson{{"x", 1}}));
    b->set_mainDataDictionary(std::make_shared<VLJson>(VLJson{{"x", 1}}));
    b->set_url("https://b/");
    // Equality goes by the data: the differing URLs do not matter.
    EXPECT_TRUE(a->isEqual(b.get()));
    b->set_fetchPriority(-1);
    EXPECT_EQ(a->fetchComparator(*b), -1);
    // The length is given because the third byte is zero; built from the bare literal, the string
    // would end after two bytes. Each byte becomes two lowercase hex digits.
    VLDeviceToken token(std::string("\x01\xAB\x00\xFF", 4));
    EXPECT_EQ(token._postData(), "01ab00ff");
    EXPECT_TRUE(token.doNotCache());
    VLPlayerData player("");
    // Before data arrives the player counts as a user, not a guest, and -1 stands for an unknown
    // number of friends.
    EXPECT_TRUE(player.velluminUser());
    EXPECT_EQ(player.velluminFriends(), -1);
    // Setting goods fills the data to post, not the received data, so the reader below still finds
    // none.
    player.setGoods(VLJson::object());
    EXPECT_EQ(player._postData(), "{\"goods\":{}}");
    EXPECT_FALSE(player.goods());
    player.set_mainDataDictionary(std::make_shared<VLJson>(VLJson{{"guestuser", true}, {"velluminfriends", "many"}}));
    EXPECT_FALSE(player.velluminUser());
    EXPECT_EQ(player.velluminFriends(), -1);
    EXPECT_TRUE(Logged("[VLPlayerData] wrong class in velluminFriends"));
    // A badge count from the server is never below 0.
    for (auto [badge, kept] : {std::pair{VLJson(-3), 0}, {VLJson(-1e300), 0}, {VLJson(1e300), INT_MAX}, {VLJson(7.9), 7}}) {
        player.set_mainDataDictionary(std::make_shared<VLJson>(VLJson{{"badge", badge}}));
        // 1e300 does not fit an int, and converting it directly is undefined in C++, so the range
        // has to be applied before the conversion. Fractions are dropped, 7.9 giving 7.
        EXPECT_EQ(player.badge(), kept) << badge.dump();
    }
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
    // The second trip starts from the decoded object, so it passes only if decoding restores what
    // encoding needs, not just a picture to show.
    auto twice = VLAbstractServerData::initWithCoder(once->encodeWithCoder());
    ASSERT_TRUE(twice && twice->_image());
    EXPECT_EQ(twice->_url(), "https://a/i.png");
    EXPECT_EQ(twice->_image()->PixelWidth, 4);
}

TEST_F(EnvelopeTest, PageReadersAndCacheWords) {
    VLUIDescription page("", 10, 0);
    page.set_mainDataDictionary(std::make_shared<VLJson>(*VLValueJson::parse(R"({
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
    // The third item's redirect is null, yet it is found: having the key is enough.
    EXPECT_TRUE(page.uiElementForRedirect());
    // Group 0 has items 0 to 2. Index 3, just past the end, is refused and logged rather than
    // treated as an append, and the count stays 3.
    page.insertElement(VLJson::object(), 3, 0);
    EXPECT_TRUE(Logged("[VLUIDescription] insertElementAtIndex out of bounds (index)"));
    EXPECT_EQ(page.itemsInGroup(0), 3);
    EXPECT_FALSE(page.elementForItem(-1, 0));
}
