// The theme manager's skin descriptions, colours, capabilities, validation and built-in pages.
#include <algorithm>

#include "sdk/data/VLJson.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "sdk/core/VLLog.h"
#include "sdk/data/VLValueJson.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/network/VLSessionBridge.h"
#include "sdk/themes/VLThemeDialogs.h"
#include "sdk/themes/VLTheming.h"

using json = VLJson;

namespace {
const json* SkinMember(const json* o, const char* key) { return VLJsonRead::member(o, key); }

// A number, or a numeric string.
std::optional<double> Numeric(const json* o, const char* key) {
    const json* v = SkinMember(o, key);
    if (!v) return std::nullopt;
    if (v->is_number()) return v->get<double>();
    // Booleans count as 1 or 0, so a flag written as true reads the same as one written as 1.
    if (v->is_boolean()) return v->get<bool>() ? 1.0 : 0.0;
    if (v->is_string()) {
        const std::string& s = v->get_ref();
        char* end = nullptr;
        // strtod reads the longest numeric start of the text, so "12px" gives 12. Text that does
        // not begin with a number, the empty string included, leaves end at the start and falls
        // through to no value.
        double d = std::strtod(s.c_str(), &end);
        if (end != s.c_str()) return d;
    }
    return std::nullopt;
}

// Truncates toward zero and clamps before the cast, because casting a double outside the range of
// int is undefined. 3.9 gives 3, -3.9 gives -3 and 1e12 gives 2147483647, while infinity and NaN
// give 0.
int ToInt(double d) { return std::isfinite(d) ? int(std::fmax(-2147483648.0, std::fmin(2147483647.0, std::trunc(d)))) : 0; }

// Ids are compared exactly. A skin that did not load, or whose "items" is missing or not an array,
// simply answers false, so callers can pass the result of getSkinDescription straight in.
bool HasItem(const std::optional<json>& skin, const char* id) {
    const json* items = skin ? SkinMember(&*skin, "items") : nullptr;
    if (!items || !items->is_array()) return false;
    for (const json& item : *items) {
        const std::string* i = VLJsonRead::string(&item, "id");
        if (i && *i == id) return true;
    }
    return false;
}
}  // namespace

// Answers from the cache first and reads the theme's file only on a miss. Only a parsed JSON
// object is cached: a missing or malformed file is tried again, and logged again, on the next
// call. The cache key is the skin name alone, so an entry must not outlive the theme it was read
// from.
std::optional<json> VLTheming::getSkinDescription(const std::string& name, bool reportErrors) {
    if (!currentTheme_) {
        VLLog("[VLTheming] no current theme set when getting skin data in getSkinDescription [name %s]", name.c_str());
        return std::nullopt;
    }
    if (auto it = skinDescriptionCache_.find(name); it != skinDescriptionCache_.end()) return it->second;
    auto data = getDataFromThemeForFilePath(name + ".ctd", true, reportErrors);
    if (!data || data->empty()) return std::nullopt;
    // The same depth limit as server answers: a skin file nested deeper is refused.
    std::optional<json> parsed = VLValueJson::parse(*data);
    if (!parsed || !parsed->is_object()) {
        VLLog("[VLTheming] Unable to decode JSON data from %s\n%s", name.c_str(),
              !parsed ? "not JSON, or nested too deep" : "not a JSON object");
        VLLog("JSON: (%zu bytes)", data->size());
        return std::nullopt;
    }
    skinDescriptionCache_[name] = *parsed;
    return parsed;
}

// After this, getSkinDescription answers with the given description without reading the theme's
// file. It changes only the cache: once getMasterDictionary holds its own copy, replacing "master"
// here does not alter that copy.
void VLTheming::replaceSkinDescription(const std::string& name, const json& description) {
    skinDescriptionCache_[name] = description;
}

// The load runs only while nothing is held. The result is a copy, so callers keep it in a local
// variable while they use pointers into it.
std::optional<json> VLTheming::getMasterDictionary() {
    if (!masterDictionary_) masterDictionary_ = getSkinDescription("master", true);
    return masterDictionary_.optional();
}

// Reads RRGGBB or RRGGBBAA with no leading "#", each pair scaled from 0-255 to 0-1. "FF8000" gives
// red 1.0, green 128/255 (about 0.502), blue 0 and, having no fourth pair, alpha 1.0. Any other
// length, or no string, is logged and gives nothing.
std::optional<VLColor> VLTheming::uiColorFromRGBString(const std::optional<std::string>& hex) {
    size_t n = hex ? hex->size() : 0;
    if (n != 6 && n != 8) {
        VLLog("[VLTheming] Expecting 6 or 8 characters in color string [string %s]", hex ? hex->c_str() : "(null)");
        return std::nullopt;
    }
    // Every character is tested before stoi sees it: stoi throws on a pair with no digits, and
    // would quietly accept a pair such as "+1" or " 1".
    for (char c : *hex)
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            VLLog("[VLTheming] Expecting only hex characters in color string [string %s]", hex->c_str());
            return std::nullopt;
        }
    auto pair = [&](size_t at) { return double(std::stoi(hex->substr(at, 2), nullptr, 16)) / 255.0; };
    return VLColor{pair(0), pair(2), pair(4), n == 8 ? pair(6) : 1.0};
}

// Takes either the name of a master dictionary entry or a literal hex colour, the name being tried
// first. The lookup goes one level deep: the named entry must itself be hex. If it is not, the
// text passed in is still tried as hex before giving up.
std::optional<VLColor> VLTheming::uiColorFromString(const std::optional<std::string>& colour) {
    if (colour) {
        auto master = getMasterDictionary();
        if (const std::string* named = master ? VLJsonRead::string(&*master, colour->c_str()) : nullptr)
            if (auto c = uiColorFromRGBString(*named)) return c;
    }
    return uiColorFromRGBString(colour);
}

// Unlike uiColorFromString, the name itself is never read as a hex colour, and an unknown name
// gives nothing without a log line.
std::optional<VLColor> VLTheming::getMasterConfigShortcutColorFromId(const std::string& name) {
    auto master = getMasterDictionary();
    const std::string* v = master ? VLJsonRead::string(&*master, name.c_str()) : nullptr;
    return v ? uiColorFromRGBString(*v) : std::nullopt;
}

namespace {
// The entry found under key goes through uiColorFromString, so it may be hex or the name of
// another master entry: "navy" works when the master also has "navy" set to "000080". The missing
// text is logged only when there is no such string; a badly formed colour is logged by the parser.
std::optional<VLColor> MasterColour(VLTheming& t, const char* key, const char* missing) {
    auto master = t.getMasterDictionary();
    const std::string* v = master ? VLJsonRead::string(&*master, key) : nullptr;
    if (!v) {
        VLLog("%s", missing);
        return std::nullopt;
    }
    return t.uiColorFromString(*v);
}
}  // namespace

std::optional<VLColor> VLTheming::getMasterConfigTableBackgroundColour() {
    return MasterColour(*this, "tablebackgroundcolor", "[VLTheming] no colour string for table background colour");
}
std::optional<VLColor> VLTheming::getMasterConfigTableHeaderColour() {
    return MasterColour(*this, "tablegroupheadercolor", "[VLTheming] no colour string for table header colour");
}
std::optional<VLColor> VLTheming::getMasterConfigTableItemSeparatorColor() {
    return MasterColour(*this, "tableitemseparatorcolor", "[VLTheming] no colour string for table item separator colour");
}
int VLTheming::getMasterConfigTableSeparatorStyle() {
    auto master = getMasterDictionary();
    auto v = master ? Numeric(&*master, "tableitemshaveseparator") : std::nullopt;
    if (!v) {
        VLLog("[VLTheming] no tableitemshaveseparator item or not a number");
        return 0;
    }
    // Only a value that truncates to 1 turns separators on: 1, "1", true and 1.9 give 1, while 2
    // gives 0.
    return ToInt(*v) == 1 ? 1 : 0;
}
int VLTheming::getMasterConfigTableHeaderHeight() {
    auto master = getMasterDictionary();
    auto v = master ? Numeric(&*master, "tablegroupheaderheight") : std::nullopt;
    if (!v) {
        VLLog("[VLTheming] no tableheaderheight item or not a number");
        return 0;
    }
    // Fractions are dropped, so 44.7 gives 44. The value is not checked for sign, and a negative
    // height passes through.
    return ToInt(*v);
}
int VLTheming::getMasterConfigScrollIndicatorStyle() {
    // A missing setting keeps the white style the original answered.
    auto master = getMasterDictionary();
    const std::string* v = master ? VLJsonRead::string(&*master, "tablescrollindicatorcolor") : nullptr;
    // The match is exact, so any string other than "white", even "White", gives 1.
    return !v || *v == "white" ? 2 : 1;
}

// A missing x or y stays infinite, which sets an item without a position apart from one placed at
// 0; a missing w or h is 0. Callers need to test x and y for infinity before doing arithmetic with
// them.
VLRectF VLTheming::dimensionsFromItem(const json& item) {
    float inf = std::numeric_limits<float>::infinity();
    VLRectF r{inf, inf, 0, 0};
    if (auto v = Numeric(&item, "x")) r.x = float(*v);
    if (auto v = Numeric(&item, "y")) r.y = float(*v);
    if (auto v = Numeric(&item, "w")) r.w = float(*v);
    if (auto v = Numeric(&item, "h")) r.h = float(*v);
    return r;
}

// Returns a copy of the first item with this id, so later duplicates are never seen and changing
// the result does not change the skin. An id that is not found gives nothing without a log line,
// while a null parameter or a missing item list is logged.
std::optional<json> VLTheming::itemForId(const std::optional<std::string>& id, const json* skin) {
    if (!id || !skin) {
        VLLog("[VLTheming] nil parameter in itemForId: inSkinDescription:");
        return std::nullopt;
    }
    const json* items = SkinMember(skin, "items");
    if (!items || !items->is_array()) {
        VLLog("[VLTheming] no skin items in theme definition");
        return std::nullopt;
    }
    for (const json& item : *items) {
        const std::string* i = VLJsonRead::string(&item, "id");
        if (i && *i == *id) return item;
    }
    return std::nullopt;
}

// One "stretchytext" item anywhere in the list is enough to make the whole skin stretchy.
bool VLTheming::itemIsStretchy(const json& skin) {
    const json* items = SkinMember(&skin, "items");
    if (!items || !items->is_array()) {
        VLLog("[VLTheming] no skin items in theme definition");
        return false;
    }
    for (const json& item : *items) {
        const std::string* t = VLJsonRead::string(&item, "type");
        if (t && *t == "stretchytext") return true;
    }
    return false;
}

bool VLTheming::shouldAutorotateToInterfaceOrientationStockAnswer(int orientation) {
    auto locks = VLSessionBridge::deviceOrientationLockList();
    // A lock list, when there is one, decides alone, even against the current orientation. With an
    // empty list only the orientation already shown is accepted, so the interface does not turn.
    if (!locks.empty()) return std::find(locks.begin(), locks.end(), orientation) != locks.end();
    return orientation == VLSessionBridge::currentInterfaceOrientation();
}

// Both orientations must load as JSON objects; a theme with only one of them answers false.
bool VLTheming::statusBarSkinInTheme() {
    return getSkinDescription("globalstatusbar_portrait", false) && getSkinDescription("globalstatusbar_landscape", false);
}

VLThemeImage VLTheming::getThemeBackgroundFromPath(const std::string& skinName, const std::string& id) {
    auto skin = getSkinDescription(skinName, false);
    const json* items = skin ? SkinMember(&*skin, "items") : nullptr;
    if (!items || !items->is_array()) return nullptr;
    for (const json& item : *items) {
        const std::string* i = VLJsonRead::string(&item, "id");
        const std::string* src = VLJsonRead::string(&item, "themesrc");
        // An item with the right id but no "themesrc" string does not end the search, so a later
        // item with the same id can still supply the image.
        if (i && *i == id && src) return getImageFromPath(*src);
    }
    return nullptr;
}

VLThemeImage VLTheming::getIPadBackgroundImageForTheme() { return getThemeBackgroundFromPath("ipad_background", "background"); }

VLThemeImage VLTheming::getBackgroundImageForTheme(bool global) {
    int o = VLSessionBridge::currentDeviceOrientation();
    // Device orientations 3 and 4 are the landscape ones; every other value falls back to
    // portrait. With global set and orientation 3 the skin read is "globalbackground_landscape".
    bool landscape = o == 3 || o == 4;
    std::string skin = std::string(global ? "globalbackground_" : "basicbackground_") + (landscape ? "landscape" : "portrait");
    return getThemeBackgroundFromPath(skin, "background");
}

bool VLTheming::backgroundImageInTheme() {
    if (VLSessionBridge::isRunningOniPad()) return getIPadBackgroundImageForTheme() != nullptr;
    // Away from the iPad both orientations must yield an image, as getBackgroundImageForTheme may
    // ask for either one.
    return getThemeBackgroundFromPath("globalbackground_landscape", "background") &&
           getThemeBackgroundFromPath("globalbackground_portrait", "background");
}

// Builds a comma-separated list such as "giftingtab,groupfooterimage", in the fixed order of the
// tests below. The answer is kept even when empty, so skins replaced afterwards do not show in it
// while themeCapsCache_ stays set. Without a theme path nothing is cached, and a later call can
// still build the list.
std::optional<std::string> VLTheming::themeCapsString() {
    if (themeCapsCache_) return themeCapsCache_;
    if (!currentThemePath()) return std::nullopt;
    std::string caps;
    if (getSkinDescription("form_switchpicturetwoline", true)) caps += "form_switchpicturetwoline,";
    auto land = getSkinDescription("globalnav_landscape", false), port = getSkinDescription("globalnav_portrait", false);
    // A tab in either orientation's navigation skin is enough to claim the capability.
    if (HasItem(land, "giftingtab") || HasItem(port, "giftingtab")) caps += "giftingtab,";
    if (HasItem(land, "challengestab") || HasItem(port, "challengestab")) caps += "challengestab,";
    if (HasItem(getSkinDescription("find_friends_images", false), "contacts_find_friend")) caps += "findfriendsimages,";
    if (getSkinDescription("group_footer", false)) caps += "groupfooterimage,";
    // Any one of these four skins is enough; the break keeps "tabletbanners" from being listed
    // more than once.
    for (const char* s : {"pulltab/bottom/vellumintrimlet_portrait_ipad", "pulltab/top/vellumintrimlet_portrait_ipad",
                          "pulltab/bottom/vellumintrimlet_landscape_ipad", "pulltab/top/vellumintrimlet_landscape_ipad"})
        if (getSkinDescription(s, false)) {
            caps += "tabletbanners,";
            break;
        }
    // Each capability adds its own trailing comma, so one is left over at the end. The test is
    // needed because pop_back on an empty string is undefined.
    if (!caps.empty()) caps.pop_back();
    themeCapsCache_ = caps;
    return caps;
}

// The error is written only on failure and may be null. Code 2 means no theme is set; code 1 means
// its master dictionary did not load or is an empty object.
bool VLTheming::validateTheme(VLThemeError* error) {
    if (!currentTheme_) {
        if (error) *error = {"VelluminTheme", 2, "The theme is not setup", ""};
        return false;
    }
    auto master = getMasterDictionary();
    if (!master || master->empty()) {
        if (error) *error = {"VelluminTheme", 1, "The theme master dictionary data is missing", ""};
        return false;
    }
    return true;
}

// The page is copied into a JSON object that the description shares ownership of, so the caller's
// page may go away or change afterwards.
std::shared_ptr<VLUIDescription> VLTheming::wrap(const json& page) {
    auto d = std::make_shared<VLUIDescription>(std::string(), 10000, 0);
    d->set_mainDataDictionary(std::make_shared<json>(page));
    return d;
}

std::shared_ptr<VLUIDescription> VLTheming::uiDescriptionForElement(const json& element, const std::string& type) {
    return wrap(VLThemeDialogs::page(type, element));
}
std::shared_ptr<VLUIDescription> VLTheming::uiDescriptionForTwoButtonDialog(const std::string& t, const std::string& b,
                                                                            const std::string& b1, const std::string& b2) {
    return wrap(VLThemeDialogs::twoButtonDialog(t, b, b1, b2));
}
std::shared_ptr<VLUIDescription> VLTheming::uiDescriptionForOneButtonDialog(const std::string& t, const std::string& b,
                                                                            const std::string& b1) {
    return wrap(VLThemeDialogs::oneButtonDialog(t, b, b1));
}
std::shared_ptr<VLUIDescription> VLTheming::uiDescriptionForSplashDialog() { return wrap(VLThemeDialogs::splashDialog()); }
std::shared_ptr<VLUIDescription> VLTheming::uiDescriptionForPopup(const std::string& t, const std::string& b) {
    return wrap(VLThemeDialogs::popup(t, b));
}
std::shared_ptr<VLUIDescription> VLTheming::uiDescriptionForFullScreenSplashAsLandscape(bool landscape) {
    return wrap(VLThemeDialogs::fullScreenSplash(VLSessionBridge::isRunningOniPad(), landscape));
}
std::shared_ptr<VLUIDescription> VLTheming::uiDescriptionForNoConnection() { return wrap(VLThemeDialogs::noConnection()); }

// A page whose first element is already a back bar is left alone, so repeated calls do not stack
// bars. A null page, a page without groups and an empty first group are also left unchanged.
void VLTheming::addBackButttonBarToUiDescription(VLUIDescription* page) {
    if (!page || page->numberOfGroups() == 0 || page->itemsInGroup(0) == 0) return;
    auto first = page->elementForItem(0, 0);
    const std::string* type = first ? VLJsonRead::string(&*first, "type") : nullptr;
    if (type && *type == "back_bar") return;
    page->insertElement({{"type", "back_bar"}, {"backtext", "Back"}}, 0, 0);
}

void VLTheming::addBadgeDescriptionWithValue(int value, const std::optional<std::string>& buttonId, VLUIDescription* page) {
    if (value < 0) VLLog("[VLTheming] value must be >= 0 in addBadgeDescriptionWithValue");
    if (!page) VLLog("[VLTheming] no UI description in addBadgeDescriptionWithValue");
    if (!buttonId) VLLog("[VLTheming] no button ID in addBadgeDescriptionWithValue");
}
