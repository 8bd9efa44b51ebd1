/*
 * Turns a link chosen in a table or skinned view into an action or a new page. loadView()
 * subscribes to table links; listItemSelectedNotification() checks that the link is meant for this
 * controller, tries the special schemes in order, and hands what is left to routePageLink(), which
 * posts a form, picks a picture or loads a page. Social actions go out as notifications, and
 * purchases return through transactionFinishedWithError(). The URL history and the form models,
 * kept by URL, are shared by these paths, and the fetch manager's cache is cleared wherever a
 * stale answer would otherwise be shown.
 */
#include "sdk/navigation/VLNavControllerBase.h"

#include "sdk/data/VLJson.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLLog.h"
#include "sdk/core/VLUrl.h"
#include "sdk/login/VLLoginHandler.h"
#include "sdk/navigation/VLAddressBookUtils.h"
#include "sdk/navigation/VLGenericTableViewController.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/protocol/VLServerDataKinds.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/views/VLSkinnedItemRenderer.h"
#include "sdk/views/VLSkinnedView.h"

VLNavControllerBase::VLNavControllerBase() = default;

// The purchase services and the table link centre hold this controller's bare address, so both
// must forget it before it goes.
VLNavControllerBase::~VLNavControllerBase() {
    emptyUrlHistory();
    VLViewServices::current().setTransactionObserver(nullptr);
    VLTableLinkCenter::remove(this);
    Platform::NotificationCenter::Default().RemoveObserver(this);
}

void VLActivationNotImplemented(const char* what) { VLLog("[VLNavControllerBase] %s is not implemented here", what); }

// This default only logs and activates nothing.
void VLMainNavControllerInterface::activateWithDefaultTabId(const std::string&, const std::optional<std::string>&, bool) {
    VLActivationNotImplemented("activateWithDefaultTabId:andUrlString:loginRequired:");
}

// May be called more than once: the flag keeps the controller from subscribing twice, which would
// handle each link twice. The callback holds a bare pointer that the destructor takes back.
void VLNavControllerBase::loadView() {
    if (observing_) return;
    observing_ = true;
    VLTableLinkCenter::observe(this, [this](const VLTableLink& link) { listItemSelectedNotification(link); });
}

// A link that names a page belongs to that page's controller. One from a skinned view is refused
// if the view has no delegate, goes to the page's controller if the delegate is a table page, and
// is accepted for any other delegate. A link with neither is accepted by whichever controller gets
// it. pageAlive is tested first because link.page may no longer be usable.
bool VLNavControllerBase::isIntendedRecipientOfNotification(const VLTableLink& link) const {
    // A page gone before its link went out is nobody's page any more.
    if (link.page) return !link.pageAlive.expired() && link.page->_navController() == this;
    if (link.skinnedView) {
        VLSkinnedViewDelegate* delegate = link.skinnedView->delegate();
        if (!delegate) return false;
        if (auto* page = dynamic_cast<VLGenericTableViewController*>(delegate)) return page->_navController() == this;
        return true;
    }
    return true;
}

// ---- URL history ----

void VLNavControllerBase::addUrlHistoryItemWithUrl(const std::string& url) { viewUrlStack_.emplace_back(url); }

// Writes the scroll position into the top entry; with an empty history there is nothing to keep it
// in.
void VLNavControllerBase::updatePreviousUrlHistoryItemWithOffset(VLPointF offset) {
    if (!viewUrlStack_.empty()) viewUrlStack_.back().set_rowOffset(offset);
}

void VLNavControllerBase::removeLastUrlHistoryItem() {
    if (!viewUrlStack_.empty()) viewUrlStack_.pop_back();
}

// Drops fetched data, pending fetches and the history, so that the basic interface starts afresh.
// The given URL is also removed from the cache, so its next load can't use an old copy.
void VLNavControllerBase::clearForBasicActivation(const std::string& url) {
    auto& fetch = VLFetchManager::sharedInstance();
    fetch.clearDataWithCompleteClean(true);
    fetch.stopFetching();
    VLLoginHandler::sharedInstance().setIsFirstUiActivationToday(true);
    emptyUrlHistory();
    fetch.clearUrlFromCache(url);
}

// Points into the stack itself, so the result must not be kept across an added or removed entry.
// Null for an empty history.
VLViewUrlHistory* VLNavControllerBase::lastUrlHistoryItem() { return viewUrlStack_.empty() ? nullptr : &viewUrlStack_.back(); }

// Changes every entry with the old URL, not just the top one, so going back also leads to the
// redirect target.
void VLNavControllerBase::updateurlHistoryForUrl(const std::string& url, const std::string& redirectUrl) {
    VLLog("Updating view stack url %s with redirect url %s", url.c_str(), redirectUrl.c_str());
    for (auto& entry : viewUrlStack_)
        if (entry._url() == url) entry.set_url(redirectUrl);
}

// Creates the model on first use and then returns the same one, so pages with equal URLs share
// their field values. Use topFormModel() to look without creating.
VLFormModel VLNavControllerBase::formModelForUrl(const std::string& url) {
    auto& form = formModelHeap_[url];
    if (!form) form = VLForm::makeFormModel();
    return form;
}

// Null if no page is shown or its URL has no model yet. It uses find() because the index operator
// would add an empty entry.
VLFormModel VLNavControllerBase::topFormModel() {
    auto top = currentDisplayedUiDescription();
    if (!top) return nullptr;
    auto found = formModelHeap_.find(top->_url());
    return found == formModelHeap_.end() ? nullptr : found->second;
}

// ---- router ----

namespace {

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Searches from the start again after each removal, so a part formed by joining the remains goes
// too: taking "ab" out of "aabb" leaves nothing. The part must not be empty, as an empty one
// matches for ever.
std::string removeAll(std::string s, const std::string& part) {
    for (size_t at; (at = s.find(part)) != std::string::npos;) s.erase(at, part.size());
    return s;
}

// Every occurrence of the word, in any case, replaced.
std::string replaceIgnoringCase(const std::string& s, const std::string& word, const std::string& by) {
    auto lower = [](std::string t) {
        // The unsigned char matters: tolower is undefined for the negative values a plain char can
        // have.
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return t;
    };
    // Positions are found in a lower-case copy and the text is cut from the original, which works
    // because lowering keeps the length. Everything outside the matches keeps its case. The word
    // must not be empty, or the search would never move on.
    std::string low = lower(s), key = lower(word), out;
    size_t from = 0;
    for (size_t at; (at = low.find(key, from)) != std::string::npos; from = at + key.size()) out += s.substr(from, at - from) + by;
    return out + s.substr(from);
}

// A link the URL parser takes: not empty, no spaces, control characters or characters outside URLs.
bool isParseableUrl(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s) {
        // Refuses spaces, control characters and bytes from 0x7f up, so non-ASCII text passes only
        // when percent-encoded.
        if (c <= 0x20 || c >= 0x7f) return false;
        if (c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' || c == '{' || c == '|' || c == '}') return false;
    }
    return true;
}

std::shared_ptr<VLUIDescription> makePage(const std::string& url, int priority) {
    return std::make_shared<VLUIDescription>(url, priority, 0);
}

// Strings go over as they are, because dump() would put quotes around them. Other values become
// their JSON text, so 5 gives "5" and true gives "true". Anything but an object gives an empty
// map.
std::map<std::string, Platform::NotificationValue> userInfoOf(const VLJson& info) {
    std::map<std::string, Platform::NotificationValue> out;
    if (info.is_object())
        for (const auto& [k, v] : info.items()) out[k] = v.is_string() ? v.get<std::string>() : v.dump();
    return out;
}

}  // namespace

// The tests run from top to bottom and the first match ends the handling, so a new scheme must
// stand before the page routing at the end. Some tests need the whole link to be equal, others
// only a prefix or a part, and then the rest of the link can carry data.
void VLNavControllerBase::listItemSelectedNotification(const VLTableLink& info) {
    if (!isIntendedRecipientOfNotification(info)) return;
    auto& services = VLViewServices::current();
    auto& fetch = VLFetchManager::sharedInstance();
    // A link without a URL becomes the empty string, which matches no scheme and is dropped by the
    // length test further down.
    std::string link = info.url.value_or("");
    auto clearLink = [&] { fetch.clearUrlFromCache(link); };

    if (link == "vellumin://activateui") return activateGlobalNavUiAsGuest(false, "profiletab");
    if (link == "vellumin://activateuiasguest") return activateGlobalNavUiAsGuest(true, "profiletab");
    // This can't catch the guest form, since there "asguest" stands between the name and the
    // colon. What remains after the prefix is removed is passed on as the address to open.
    if (contains(link, "vellumin-activateui://"))
        return activateGlobalNavUiAsGuest(false, "profiletab", removeAll(link, "vellumin-activateui://"));
    if (contains(link, "vellumin-activateuiasguest://"))
        return activateGlobalNavUiAsGuest(true, "profiletab", removeAll(link, "vellumin-activateuiasguest://"));
    if (link == "vellumin://deactivateui") return activateBasicNavUiWithTab(true);
    // The text may stand anywhere in the link, and the whole link is passed on.
    if (contains(link, "sign_up_reminder.cuid")) return activateBasicNavUiWithTab(true, link);
    if (link == "vellumin://facebooklogin") {
        clearLink();
        return initiateFacebookLogin();
    }
    if (link == "vellumin://facebooklogout") {
        clearLink();
        return initiateFacebookLogout();
    }
    if (link == "vellumin://facebookinvite") {
        if (!info.invitetext) return VLLog("[VLNavControllerBase] no invite text in Facebook invite link");
        initiateFacebookInvite({{"message", *info.invitetext}});
        return clearTopTableSelection();
    }
    if (link.starts_with("vellumin://facebookpublish")) {
        if (!info.publishinfo) return VLLog("[VLNavControllerBase] no publishInfo in Facebook publish link");
        return initiateFacebookPublish({{"publishinfo", *info.publishinfo}});
    }
    if (link == "vellumin://twitterlogin") {
        clearLink();
        return initiateTwitterLogin();
    }
    // The text after the prefix goes along, but the version of initiateTwitterLogout() in this
    // class doesn't use it.
    if (link.starts_with("vellumin://twitterlogout")) return initiateTwitterLogout(link.substr(std::string("vellumin://twitterlogout").size()));
    if (link == "vellumin://twitterpin") {
        VLLog("twitter pin form");
        // Stays empty if the page has no form, the form has no pinCode field or the field isn't
        // text; the next stage is called all the same and then posts no pin.
        std::optional<std::string> pin;
        if (auto form = topFormModel()) {
            auto found = form->find("pinCode");
            if (found != form->end() && found->second.string()) pin = *found->second.string();
        }
        return initiateTwitterProcessPin(pin);
    }
    if (link.starts_with("vellumin://twitterinvite")) {
        if (!info.invitetext) return VLLog("[VLNavControllerBase] no invite text in Twitter invite link");
        Platform::NotificationCenter::Default().Post("VelluminTwitterInvite", this, {{"message", *info.invitetext}});
        return clearTopTableSelection();
    }
    if (link.starts_with("vellumin://create-sms")) {
        VLLog("Create SMS message");
        clearLink();
        if (!info.smsText) return VLLog("Unable to find body text for SMS message");
        std::string recipient = removeAll(link, "vellumin://create-sms/");
        if (recipient.empty() || recipient == link) return VLLog("Unable to find phone number for sending SMS message");
        return initiateSendSMSMessage(*info.smsText, {recipient});
    }
    if (link.starts_with("itms://")) {
        // Saves the data store before control passes to another application.
        services.writeDataStoreToFile();
        VLLog("[VLNavControllerBase] opening iTunes link %s", link.c_str());
        services.openURL(link);
        return;
    }
    if (link.starts_with("vellumin-affiliate://")) {
        services.writeDataStoreToFile();
        std::string url = replaceIgnoringCase(link, "vellumin-affiliate", "http");
        VLLog("[VLNavControllerBase] affiliate redirect %s", url.c_str());
        return initiateAffiliateRedirect(url);
    }
    if (link.starts_with("vellumin-earnvc://")) return earnVirtualCurrency(link, info);
    if (link.starts_with("vellumin-http://")) return externalWebLink(link);
    if (link == "vellumin://gamecenterlogin") {
        // The callback captures nothing and uses only shared objects, so it may run after this
        // controller is gone. A successful login drops fetched data and prefetches the tabs again;
        // an error leaves both alone.
        services.authenticateLocalPlayer([](const std::optional<std::string>& error) {
            if (error) {
                VLLog("%s:%d An error occured authenticating the local game center player", __func__, __LINE__);
                VLLog("%s:%d Error: %s", __func__, __LINE__, error->c_str());
                return;
            }
            auto& fm = VLFetchManager::sharedInstance();
            fm.clearDataWithCompleteClean(false);
            fm.attemptToPrefetchTabs();
        });
        return clearTopTableSelection();
    }
    if (link == "vellumin://gamecenterachievements") {
        services.displayGKAchievementViewController();
        return clearTopTableSelection();
    }
    if (link.starts_with("vellumin://gamecenterleaderboards")) {
        std::optional<std::string> category;
        std::string rest = link.substr(std::string("vellumin://gamecenterleaderboards").size());
        // Accepts exactly one name between slashes: "/weekly" and "/weekly/" both give "weekly".
        // An empty rest, a lone slash or "/a/b" gives no category, and the leaderboard is opened
        // without one.
        if (rest.size() > 1 && rest[0] == '/') {
            std::string name = rest.substr(1);
            if (!name.empty() && name.back() == '/') name.pop_back();
            if (!name.empty() && name.find('/') == std::string::npos) category = name;
        }
        services.displayGKLeaderboardViewControllerWithCategory(category);
        return clearTopTableSelection();
    }
    if (link == "vellumin://gamecentersync") return services.doGameCenterSync();
    if (link.starts_with("vellumin://buyvirtualcurrency")) {
        initiateInAppPurchaseWithUrlString(link);
        return;
    }
    if (link.size() < 2) return;
    if (link.starts_with("vellumin://startchallenge")) {
        // The services turn the challenge link into the address to load; without one the link ends
        // here. The address is stored before the page is routed.
        auto start = services.notifyStartChallengeWithUrlString(link);
        if (!start) return;
        set_startChallengeUrl(start);
        return routePageLink(*start, info);
    }
    routePageLink(link, info);
}

// Takes one of three ways: post the top page's form, open the image picker, or load a page from
// cache or network. Only the first and last end in pushView(). A form submit with no form model
// isn't posted but falls through to the other two.
void VLNavControllerBase::routePageLink(const std::string& link, const VLTableLink& info) {
    if (!isParseableUrl(link)) return VLLog("Failed to create destination Url %s", link.c_str());
    auto& fetch = VLFetchManager::sharedInstance();
    auto top = currentDisplayedUiDescription();
    VLFormModel form = topFormModel();
    bool json = info.has("formsubmit"), encoded = info.has("formsubmiturlencoded");
    std::string topUrl = top ? top->_url() : std::string();
    if (json || encoded) VLLog("[VLNavControllerBase] form submitted from %s", topUrl.c_str());

    std::shared_ptr<VLUIDescription> page;
    if ((json || encoded) && form) {
        // Both the target and the page that was submitted may change with the post, so neither may
        // come from the cache afterwards.
        fetch.clearUrlFromCache(link);
        fetch.clearUrlFromCache(topUrl);
        page = makePage(link, 10);
        // The common fields must be in the model before the body is made from it. If both submit
        // flags are set, JSON wins.
        VLViewServices::current().addCommonFieldsToFormModel(*form);
        page->set_postData(json ? VLForm::jsonText(*form) : VLViewServices::current().urlEncodedDictionary(*form));
        // The body may hold what the user typed: only the form model's address and size are logged.
        VLLog("[VLNavControllerBase] posting form model %s", VLForm::logDescription(form.get()).c_str());
        if (info.sourceurl) page->set_sourceUrl(*info.sourceurl);
        if (json) {
            static const char* const smsPages[] = {"suggest_friend_contacts.cuid?suggest=1", "invite/contacts/send",
                                                   "suggest_via_sms.cuid?suggest=1", "invite/sms"};
            // A JSON post whose address contains one of these texts is remembered as the page for
            // text messages; the first match is enough.
            for (const char* p : smsPages)
                if (link.find(p) != std::string::npos) {
                    set_createSmsUrl(link);
                    break;
                }
        }
        // The post is queued first, and the same page object is then pushed below.
        fetch.queueServerDataForPost(page);
    } else if (info.has("imagesubmitlibrary") || info.has("imagesubmitcamera") || info.has("imagesubmitalbum")) {
        fetch.clearUrlFromCache(link);
        fetch.clearUrlFromCache(topUrl);
        // 0 is the library, 1 the camera, 2 the album; with several flags set the earlier one
        // wins. A rect that is missing or can't be read becomes an empty one.
        int type = info.has("imagesubmitlibrary") ? 0 : info.has("imagesubmitcamera") ? 1 : 2;
        initiateImagePickerWithType(type, link, VLRectFromString(info.rect).value_or(VLRectF{}), info.view);
        return;
    } else {
        // The cast gives null for cached data of another kind, and a new page is made then. A page
        // marked no-cache is also dropped, so each visit fetches it again.
        auto cached = std::dynamic_pointer_cast<VLUIDescription>(fetch.serverDataForURL(link));
        if (cached && cached->isCacheControlNoCache()) {
            fetch.clearUrlFromCache(link);
            cached.reset();
        }
        page = cached ? cached : makePage(link, 10);
    }
    if (info.has("nostackpush"))
        pushView(page, std::nullopt, 0, true);
    else
        pushView(page, std::nullopt, 1, false);
}

// Posts the top page's form to the address with its scheme changed to https. The page is only
// queued, not pushed, and the address is stored through set_earnVCRedirectUrl().
void VLNavControllerBase::earnVirtualCurrency(const std::string& link, const VLTableLink& info) {
    std::string url = replaceIgnoringCase(link, "vellumin-earnvc", "https");
    VLLog("[VLNavControllerBase] Earn Virtual Currency link selected %s", url.c_str());
    auto page = makePage(url, 500);
    set_earnVCRedirectUrl(url);
    VLFormModel form = topFormModel();
    // Without a form the reference binds to this local dictionary, so the common fields are still
    // sent.
    VLValue::Dictionary empty;
    VLValue::Dictionary& fields = form ? *form : empty;
    VLViewServices::current().addCommonFieldsToFormModel(fields);
    page->set_postData(VLForm::jsonText(fields));
    VLLog("[VLNavControllerBase] posting form model %s", VLForm::logDescription(&fields).c_str());
    if (info.sourceurl) page->set_sourceUrl(*info.sourceurl);
    auto& fetch = VLFetchManager::sharedInstance();
    fetch.clearUrlFromCache(url);
    fetch.queueServerDataForPost(page);
}

// Hands out the one static list by reference, so a change made through it holds for every
// controller from then on.
std::vector<std::string>& VLNavControllerBase::affiliateHosts() {
    static std::vector<std::string> hosts = {"click.linksynergy.com", "www.anrdoezrs.net"};
    return hosts;
}

void VLNavControllerBase::externalWebLink(const std::string& link) {
    bool affiliate = false;
    // Compares the start of the link, scheme and host together, so a path may follow the host. One
    // match is enough to go by the affiliate redirect instead of opening the link directly.
    for (const auto& host : affiliateHosts()) affiliate = affiliate || link.starts_with("vellumin-http://" + host);
    auto& services = VLViewServices::current();
    services.writeDataStoreToFile();
    std::string url = replaceIgnoringCase(link, "vellumin-http", "http");
    if (affiliate) {
        VLLog("[VLNavControllerBase] affiliate redirect %s", url.c_str());
        return initiateAffiliateRedirect(url);
    }
    services.openURL(url);
}

// ---- social-network actions: announced for observers outside the SDK ----

void VLNavControllerBase::initiateFacebookLogin() { Platform::NotificationCenter::Default().Post("VelluminFBLogin", this); }
void VLNavControllerBase::initiateFacebookLogout() { Platform::NotificationCenter::Default().Post("VelluminFBLogout", this); }
void VLNavControllerBase::initiateFacebookPublish(const VLJson& info) {
    Platform::NotificationCenter::Default().Post("VelluminFBPublish", this, userInfoOf(info));
}
void VLNavControllerBase::initiateFacebookInvite(const VLJson& info) {
    Platform::NotificationCenter::Default().Post("VelluminFBInvite", this, userInfoOf(info));
}
void VLNavControllerBase::initiateTwitterLogin() { Platform::NotificationCenter::Default().Post("VelluminTwitterLogin", this); }
void VLNavControllerBase::initiateTwitterLogout(const std::string&) {
    Platform::NotificationCenter::Default().Post("VelluminTwitterLogout", this);
}
void VLNavControllerBase::initiateTwitterProcessPin(const std::optional<std::string>& pin) {
    std::map<std::string, Platform::NotificationValue> info;
    // The key is left out when there is no pin, so observers can tell a missing pin from an empty
    // one.
    if (pin) info["pin"] = *pin;
    Platform::NotificationCenter::Default().Post("VelluminTwitterProcessPin", this, info);
}

// ---- purchases ----

bool VLNavControllerBase::initiateInAppPurchaseWithUrlString(const std::string& url) {
    auto& services = VLViewServices::current();
    auto params = services.paramDictionaryFromUrlString(url);
    std::optional<std::string> product;
    if (params) {
        auto found = params->find("productID");
        // An absent or empty productID counts as missing and ends the purchase with false. The
        // value is percent-decoded, as it comes out of a URL.
        if (found != params->end() && !found->second.empty()) product = VLUrl::percentDecode(found->second);
    }
    if (!product) {
        VLLog("[VLNavController] Didn't get a productID parameter in initiateInAppPurchaseWithUrlString");
        return false;
    }
    // Registered before anything is started, since the outcome comes back to
    // transactionFinishedWithError().
    services.setTransactionObserver(this);
    if (!services.canInitiateTransaction()) {
        auto dialog = VLTheming::sharedInstance().uiDescriptionForOneButtonDialog(
            "Unable to Purchase",
            "Your device is not authorized for payments. Please check your device's Store and Parental Controls settings to "
            "ensure that payments are authorized for this application.",
            "OK");
        clearTopTableSelection();
        displayDialogWithUiDescription(dialog, nullptr);
        return false;
    }
    // Blocked before the start, so that an outcome delivered at once would still be able to
    // unblock it. transactionFinishedWithError() lifts the block.
    blockUserInput(true);
    services.initiateTransactionWithId(*product);
    return true;
}

// Input is released and the selection cleared for every outcome. A cancelled purchase then ends
// quietly; another error or a receipt is posted to the server and the answer is shown as a page.
// The cancel flag counts only together with an error.
void VLNavControllerBase::transactionFinishedWithError(const std::optional<std::string>& error, bool wasCancelled,
                                                       const std::string& productId, const std::optional<std::string>& receipt) {
    blockUserInput(false);
    clearTopTableSelection();
    VLJson body;
    if (error) {
        if (wasCancelled) return;
        body = {{"productID", productId}, {"error", *error}};
    } else {
        body = {{"productID", productId}, {"receipt", receipt.value_or("")}};
    }
    auto page = makePage(VLServerConfig::pageBase() + "buy_virtual_currency.cuid", 10);
    page->set_postData(body.dump());
    // Each outcome is posted to the same address, so an earlier answer must leave the cache first.
    VLFetchManager::sharedInstance().clearUrlFromCache(page->_url());
    pushView(page, std::nullopt, 0, true);
}

// ---- pictures and the splash banner ----

std::shared_ptr<VLUIDescription> VLNavControllerBase::textMessageReportPage(const std::string& shownUrl, int result,
                                                                           const std::vector<std::string>& recipients, const char* tag) {
    auto& fetch = VLFetchManager::sharedInstance();
    // The report goes to the shown page itself unless that page's "createsms" data names a
    // redirect address.
    std::string target = shownUrl;
    std::string formId;
    auto held = fetch.serverDataForURL(shownUrl);
    if (const VLJson* sms = VLJsonRead::member(held ? held->_mainDataDictionary().get() : nullptr, "createsms")) {
        if (const std::string* to = VLJsonRead::string(sms, "sms-redirect-url")) target = *to;
        if (const std::string* id = VLJsonRead::string(sms, "formId")) formId = *id;
    }
    VLLog("%s loading %s after the text message", tag, target.c_str());
    auto page = std::make_shared<VLUIDescription>(target, 10, 0);
    VLValue::Dictionary report;
    // A formId containing "submitcontactsnumbers" picks 13, and any other picks 15, also when none
    // was found. With no contacts the "contacts" key is left out altogether.
    auto contacts = VLAddressBookUtils::getArrayOfContactsWith(formId.find("submitcontactsnumbers") != std::string::npos ? 13 : 15, 4);
    if (!contacts.empty()) report["contacts"] = VLValue(std::move(contacts));
    VLValue::Array to;
    for (const auto& r : recipients) to.emplace_back(r);
    // The result code and the recipients go together under one key, so a message to two numbers
    // makes one entry with a list of two.
    report["smsSent"] = VLValue(VLValue::Dictionary{{"result", VLValue(int32_t(result))}, {"recipients", VLValue(std::move(to))}});
    VLViewServices::current().addCommonFieldsToFormModel(report);
    page->set_postData(VLForm::jsonText(report));
    VLLog("%s text message report %s", tag, VLForm::logDescription(&report).c_str());
    // An older answer from the target must not be taken for the reply to this report. The page is
    // returned neither queued nor shown; that is up to the caller.
    fetch.clearUrlFromCache(target);
    return page;
}

// Cropping comes first because makeResizedImage() scales each axis by itself and would squeeze an
// oblong picture: 400 x 200 becomes the middle 200 x 200 and then 114 x 114. If no image results,
// the bytes are empty.
std::vector<uint8_t> VLNavControllerBase::postedPictureJpeg(const std::shared_ptr<Platform::DecodedImage>& picture) {
    auto square = makeSquareImageFromImage(picture);
    auto small = square ? makeResizedImage(114, 114, *square) : nullptr;
    auto image = VLUIConvert::image(small);
    return image ? image->JpegData(0.8f) : std::vector<uint8_t>{};
}

std::shared_ptr<Platform::DecodedImage> VLNavControllerBase::makeSquareImageFromImage(const std::shared_ptr<Platform::DecodedImage>& image) {
    if (!image) return image;
    int w = image->PixelWidth, h = image->PixelHeight;
    // A square picture is returned as the same shared object, not a copy, so changing the result
    // would change the source.
    if (w == h) return image;
    // Centres the crop on the longer side: 400 x 200 gives x 100, y 0 and side 200. With an odd
    // difference the extra pixel is cut from the right or the bottom.
    int x = h < w ? (w - h) / 2 : 0, y = h < w ? 0 : (h - w) / 2, side = std::min(w, h);
    auto out = std::make_shared<Platform::DecodedImage>();
    out->PixelWidth = out->PixelHeight = side;
    out->Scale = image->Scale;
    out->Rgba.resize(size_t(side) * side * 4);
    // Copies row by row because the row lengths differ: w pixels in the source, side pixels in the
    // result, four bytes each. The source rows must follow one another without padding.
    for (int row = 0; row < side; ++row)
        std::copy_n(image->Rgba.begin() + (size_t(row + y) * w + x) * 4, size_t(side) * 4, out->Rgba.begin() + size_t(row) * side * 4);
    return out;
}

// Rounds the row length up to a multiple of 16: 114 pixels of 32 bits with 8-bit components need
// 456 bytes and give 464. bitsPerComponent must not be zero.
size_t VLNavControllerBase::resizedRowBytes(int width, int bitsPerPixel, int bitsPerComponent) {
    size_t bytes = size_t(bitsPerPixel / bitsPerComponent) * size_t(width);
    return (bytes + 15) / 16 * 16;
}

std::shared_ptr<Platform::DecodedImage> VLNavControllerBase::makeResizedImage(int width, int height, const Platform::DecodedImage& image) {
    auto out = std::make_shared<Platform::DecodedImage>();
    // A size of zero or less on either side gives an image object with no pixels filled in, not
    // null.
    if (width <= 0 || height <= 0 || image.PixelWidth <= 0 || image.PixelHeight <= 0) return out;
    out->PixelWidth = width;
    out->PixelHeight = height;
    out->Rgba.resize(size_t(width) * height * 4);
    // Box filter over the source pixels each target pixel covers.
    double sx = double(image.PixelWidth) / width, sy = double(image.PixelHeight) / height;
    for (int ty = 0; ty < height; ++ty)
        for (int tx = 0; tx < width; ++tx) {
            // From 200 to 114 pixels sx is about 1.754, so target 0 covers source 0 to 1 and
            // target 1 covers 1 to 3; a shared border pixel counts fully in both. When enlarging,
            // the range could be empty, so it is at least one pixel wide.
            int x0 = int(tx * sx), x1 = std::max(x0 + 1, int(std::ceil((tx + 1) * sx)));
            int y0 = int(ty * sy), y1 = std::max(y0 + 1, int(std::ceil((ty + 1) * sy)));
            // Rounding in the multiplication can put the end one past the last pixel, so it is
            // held inside the source.
            x1 = std::min(x1, image.PixelWidth);
            y1 = std::min(y1, image.PixelHeight);
            double sum[4] = {0, 0, 0, 0};
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x, ++n)
                    for (int c = 0; c < 4; ++c) sum[c] += image.Rgba[(size_t(y) * image.PixelWidth + x) * 4 + c];
            // The average of bytes stays within 0 to 255, so the cast loses nothing but the
            // fraction already rounded off. The max keeps an empty range from dividing by zero.
            for (int c = 0; c < 4; ++c) out->Rgba[(size_t(ty) * width + tx) * 4 + c] = uint8_t(std::nearbyint(sum[c] / std::max(n, 1)));
        }
    return out;
}

// The banner is marked for the permanent cache before it is queued, so the mark is already there
// when the fetch begins.
void VLNavControllerBase::requestSplashScreenBanner() {
    auto banner = std::make_shared<VLImageData>(VLServerConfig::pageBase() + "advert_global.img");
    banner->set_placeInPermanentCache(true);
    VLFetchManager::sharedInstance().queueServerDataForFetch(banner, 10, 0);
}
