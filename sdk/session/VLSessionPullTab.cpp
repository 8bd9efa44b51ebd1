// The pull-tab overlay: set up from the theme's skin descriptions, shown on a screen edge, removed again.
#include <map>

#include "platform/foundation/WallClock.h"
#include "platform/host/RunLoop.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/login/VLLoginHandler.h"
#include "sdk/session/VLPrivateSession.h"

namespace {

// Gives the skin part of the theme path. Only "leaderboards" is renamed, to "leaderboard"; a tab
// set not known here gets the news skin instead of an error.
std::string SkinForTabSet(const std::string& tabSet) {
    static const char* const same[] = {"news", "vellumintrimlet", "achievements", "gifting", "challenges",
                                       "profile", "vellumin", "findfriends"};
    for (const char* s : same)
        if (tabSet == s) return s;
    if (tabSet == "leaderboards") return "leaderboard";
    return "news";
}

VLThemeService& Theme() {
    auto theming = VLSessionServices::current().theming;
    if (!theming) VLRaise("Unable to show Vellumin tab overlay - The theme is not setup");
    return *theming;
}

// The theme is tested only when the session passes, so the message carries the first failure. A
// missing theme service raises from Theme with its own text.
void ValidateForOverlay(VLPrivateSession& session) {
    std::string error;
    if (!session.validateSession(&error) || !Theme().validateTheme(error))
        VLRaise("Unable to show Vellumin tab overlay - " + error);
}

VLValue::Dictionary RequireConfig() {
    auto config = Theme().getSkinDescription("pulltab/config", false);
    if (!config)
        VLRaise("Vellumin tab configuration data is not available.  Please ensure the theme data is up to date.");
    return *config;
}

VLValue::Dictionary RequirePosition(const std::string& edgeName) {
    auto position = Theme().getSkinDescription("pulltab/" + edgeName + "/overlay_position", false);
    if (!position)
        VLRaise("Vellumin tab overlay position theme data is not available from the " + edgeName +
                " edge.  Please ensure the theme data is up to date.");
    return *position;
}

}  // namespace

std::string VLPrivateSession::edgeStringFromEdge(int edge) {
    switch (edge) {
        case 1: return "right";
        case 2: return "top";
        case 3: return "left";
        // Edge 0 and unknown numbers both mean the bottom edge.
        default: return "bottom";
    }
}

// Tells whether the news tab may open by itself yet; a delay of -1 switches the waiting off. The
// first call stores now plus the delay and returns false. With a delay of 100 at time 1000 the
// date is 1100: a call at 1099 gives false, one at 1100 or later gives true. Writing the date to
// file lets the wait carry on after a restart.
bool VLPrivateSession::activateNewsTab() {
    if (newstabActivationDelay_ == -1) return true;
    auto& store = VLDataStore::sharedInstance();
    double now = Platform::WallClock::SecondsSince1970();
    const VLValue* v = store.valueForKey("newstabactivationdate");
    // A stored value of another kind counts as no date and is overwritten below with a fresh one.
    if (const VLDate* date = v ? v->get<VLDate>() : nullptr) {
        VLLog("currentDate : %f ", now);
        VLLog(" activationDate : %f", date->secondsSince1970);
        if (now >= date->secondsSince1970) {
            VLLog("[VLPrivateSession] activateNewsTab - newstab activation date reached.");
            return true;
        }
        VLLog("[VLPrivateSession] activateNewsTab - newstab activation delayed until : %f ", date->secondsSince1970);
        return false;
    }
    store.setValue("newstabactivationdate", VLDate{now + newstabActivationDelay_});
    store.writeToFile();
    VLLog("[VLPrivateSession] activateNewsTab - setting newstab activation date to : %f", now + newstabActivationDelay_);
    return false;
}

void VLPrivateSession::activateVelluminPullTabOn(const std::string& tabSet, int edge, bool closed) {
    ValidateForOverlay(*this);
    if (pullTabController_) {
        VLLog("Vellumin tab overlay is already active");
        return;
    }
    VLValue::Dictionary config = RequireConfig();
    if (tabSet != "news") VLLoginHandler::sharedInstance().uiHasBeenActivated();
    bool twoStage = true;
    std::string skin = SkinForTabSet(tabSet);
    std::string edgeName = edgeStringFromEdge(edge);
    // For these two tab sets on the bottom or top edge the caller's closed wish is replaced by the
    // activation date, and the overlay has a single open stage.
    if ((tabSet == "news" || tabSet == "vellumintrimlet") && (edge == 0 || edge == 2)) {
        closed = !activateNewsTab();
        twoStage = false;
    }
    // State 1 is closed, 2 open in one stage and 3 open in two-stage mode. News at the bottom gets
    // 2 once its date is reached and 1 before; news on the left with closed false gets 3.
    int state = closed ? 1 : twoStage ? 3 : 2;
    VLValue::Dictionary position = RequirePosition(edgeName);
    std::string landscape = "pulltab/" + edgeName + "/" + skin + "_landscape";
    std::string portrait = "pulltab/" + edgeName + "/" + skin + "_portrait";
    // The overlay receives only the two paths, so both descriptions are looked up beforehand. A
    // theme lacking either orientation raises here, before a controller exists.
    if (!Theme().getSkinDescription(landscape, false) || !Theme().getSkinDescription(portrait, false))
        VLRaise("Vellumin tab overlay theme data is not available for '" + tabSet + "' from the " + edgeName +
                " edge.  Please ensure the theme data is up to date.");
    auto& services = VLSessionServices::current();
    if (!services.makePullTab) {
        VLLog("[VLPrivateSession] no pull-tab overlay available");
        return;
    }
    pullTabController_ = services.makePullTab(
        {this, landscape, portrait, getTopApplicationWindow(), edge, state, std::nullopt, position, config});
    if (pullTabController_) pullTabController_->setTwoStageMode(twoStage);
}

// Works like activateVelluminPullTabOn with the leaderboard skin fixed, but in two-stage mode
// throughout, so an open overlay starts in state 3. The leaderboard id is handed over once the
// controller exists.
void VLPrivateSession::activateVelluminPullTabOnLeaderboardWithId(const std::string& leaderboardId, int edge, bool closed) {
    ValidateForOverlay(*this);
    VLLoginHandler::sharedInstance().uiHasBeenActivated();
    if (pullTabController_) {
        VLLog("Vellumin tab overlay is already active");
        return;
    }
    VLValue::Dictionary config = RequireConfig();
    std::string edgeName = edgeStringFromEdge(edge);
    VLValue::Dictionary position = RequirePosition(edgeName);
    std::string landscape = "pulltab/" + edgeName + "/leaderboard_landscape";
    std::string portrait = "pulltab/" + edgeName + "/leaderboard_portrait";
    if (!Theme().getSkinDescription(landscape, false) || !Theme().getSkinDescription(portrait, false))
        VLRaise("Vellumin tab overlay theme data is not available for 'leaderboards' from the " + edgeName +
                " edge.  Please ensure the theme data is up to date.");
    auto& services = VLSessionServices::current();
    if (!services.makePullTab) return;
    pullTabController_ = services.makePullTab(
        {this, landscape, portrait, getTopApplicationWindow(), edge, closed ? 1 : 3, std::nullopt, position, config});
    if (!pullTabController_) return;
    pullTabController_->setTwoStageMode(true);
    pullTabController_->setLeaderboardId(leaderboardId);
}

// Builds an overlay from the caller's own choice of tabs. The theme supplies a layout for the
// number of tabs, and its placeholders are filled in before the controller is made, since the
// controller is given paths and not the edited descriptions.
void VLPrivateSession::activateVelluminPullTabOnTabs(const std::vector<std::string>& tabIds,
                                                     const std::optional<std::string>& leaderboardId, int edge, bool closed) {
    ValidateForOverlay(*this);
    if (pullTabController_) {
        VLLog("Vellumin tab overlay is already active");
        return;
    }
    VLValue::Dictionary config = RequireConfig();
    VLLoginHandler::sharedInstance().uiHasBeenActivated();
    // The skin follows the number of tabs: an empty list shares the one-tab skin, and four or more
    // share the four-tab skin.
    std::string skin = tabIds.size() >= 4 ? "vellumin_4tab" : tabIds.size() == 3 ? "vellumin_3tab"
                                                            : tabIds.size() == 2 ? "vellumin_2tab" : "vellumin_1tab";
    std::string edgeName = edgeStringFromEdge(edge);
    VLValue::Dictionary position = RequirePosition(edgeName);
    std::string landscape = "pulltab/" + edgeName + "/" + skin + "_landscape";
    std::string portrait = "pulltab/" + edgeName + "/" + skin + "_portrait";
    auto land = Theme().getSkinDescription(landscape, false), port = Theme().getSkinDescription(portrait, false);
    if (!land || !port)
        VLRaise("Vellumin tab overlay theme data is not available for custom tabs from the " + edgeName +
                " edge.  Please ensure the theme data is up to date.");
    // Fill the tab items of each description and hand it back to the theme, where the overlay reads it by name.
    for (auto [path, d] : {std::pair{&landscape, &*land}, std::pair{&portrait, &*port}}) {
        auto items = d->find("items");
        VLValue::Array* list = items == d->end() ? nullptr : items->second.get<VLValue::Array>();
        if (!list) continue;
        // Counts from zero again for each description, so landscape and portrait get the same tabs
        // in the same order.
        size_t next = 0;
        for (VLValue& item : *list) {
            auto fields = item.get<VLValue::Dictionary>();
            // Once the ids are used up, further items keep what the theme gave them; ids beyond
            // the number of tab items are not used.
            if (!fields || next >= tabIds.size()) continue;
            auto type = fields->find("type");
            // Only items of type "tab" take an id. Skipping the others before next moves on keeps
            // a decoration between two tabs from using one up.
            if (type == fields->end() || !type->second.string() || *type->second.string() != "tab") continue;
            const std::string& id = tabIds[next++];
            // For "findfriends" on the left edge the page is "find_friends.cuid", the image
            // "images/pulltab_left/tab_find_friends.png" and the item id "findfriendstab".
            std::string base = baseImageForTabIdString(id);
            std::string folder = "images/pulltab_" + edgeName + "/tab_" + base;
            (*fields)["href"] = cuidForTabIdString(id);
            (*fields)["image"] = folder + ".png";
            (*fields)["contractimage"] = folder + "_contract.png";
            (*fields)["expandimage"] = folder + "_expand.png";
            (*fields)["id"] = id + "tab";
        }
        Theme().replaceSkinDescription(*path, *d);
    }
    auto& services = VLSessionServices::current();
    if (!services.makePullTab) return;
    pullTabController_ = services.makePullTab(
        {this, landscape, portrait, getTopApplicationWindow(), edge, closed ? 1 : 3, std::nullopt, position, config});
    if (!pullTabController_) return;
    if (leaderboardId) pullTabController_->setLeaderboardId(*leaderboardId);
    pullTabController_->setTwoStageMode(true);
}

// Only asks the controller to close. The member stays set, and a new overlay is refused, until
// onPullTabViewControllerDeactivated clears it.
void VLPrivateSession::deactivateVelluminPullTabWithAnimation(bool animated) {
    if (pullTabController_) pullTabController_->deactivateWithAnimation(animated);
}

void VLPrivateSession::resetVelluminPullTabState() {
    if (pullTabController_) pullTabController_->resetVelluminPullTabState();
}

// The member is emptied at once, so a new overlay can be activated right after this call even
// though the old controller lives a little longer.
void VLPrivateSession::onPullTabViewControllerDeactivated() {
    VLLog("Vellumin pull tab deactivated");
    // The controller may be the caller: let it go after this run-loop turn.
    std::shared_ptr<VLPullTabController> gone(std::move(pullTabController_));
    Platform::RunLoop::Main().PerformAfter(0, [gone] {});
}

// Lists the tabs whose page name differs from their id; others get ".cuid" added, so "profile"
// gives "profile.cuid". "switchuser" gives "logout" with no ending.
std::string VLPrivateSession::cuidForTabIdString(const std::string& tabId) {
    static const std::map<std::string, std::string> pages = {
        {"leaderboards", "leaderboard.cuid"},        {"news", "inbox.cuid"},
        {"gifting", "promotional_gifts.cuid"},       {"virtualgoods", "virtual_goods_store.cuid"},
        {"virtualcurrencies", "virtual_currencies.cuid"}, {"findfriends", "find_friends.cuid"},
        {"facebook", "facebook_settings.cuid"},      {"twitter", "twitter_settings.cuid"},
        {"giftsandmarket", "gifts_and_market.cuid"}, {"settings", "account_settings.cuid"},
        {"switchuser", "logout"}};
    auto it = pages.find(tabId);
    return it == pages.end() ? tabId + ".cuid" : it->second;
}

// An id without an entry is its own image name, as with "news". "giftsandmarket" shares the image
// of "gifting".
std::string VLPrivateSession::baseImageForTabIdString(const std::string& tabId) {
    static const std::map<std::string, std::string> images = {
        {"findfriends", "find_friends"}, {"facebook", "facebook"}, {"twitter", "twitter"},
        {"giftsandmarket", "gifting"},   {"settings", "settings"}, {"switchuser", "switch_user"}};
    auto it = images.find(tabId);
    return it == images.end() ? tabId : it->second;
}
