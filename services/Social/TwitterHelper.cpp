/*
 * Checks the network, the system version and the account in that order, and the first check to
 * fail shows its alert and reports failure. When all three pass, the system's sheet opens and its
 * result comes back later through OnTweetFinished, which reads the same stored callback.
 */
#include "services/Social/TwitterHelper.h"

#include "services/Alerts/QBAlert.h"
#include "platform/social/SocialServices.h"
#include "services/Net/Reachability.h"
#include "services/ServiceTexts.h"

namespace ZellCore::Social {

namespace {
using Platform::ComposeSheet;
using Quenby::UI::Alerts::QBAlert;

void Fail(ServiceCallback& callback) {
    if (callback) callback(ServiceFailed());
}
}  // namespace

void TwitterHelper::Tweet(ServiceCallback callback, const std::string& text) {
    tweetCallback = std::move(callback);
    if (!Net::Reachability::IsOnline()) {
        QBAlert::ShowSimple(nullptr, ServiceTexts::OfflineTitle, ServiceTexts::TwitterOffline, ServiceTexts::Button);
        Fail(tweetCallback);
        return;
    }
    // False until the service start-up sets it, so a tweet sent earlier ends here even on a newer
    // system.
    if (!Available) {
        QBAlert::ShowSimple(nullptr, UnavailableTitle, OldSystemMessage, ServiceTexts::Button);
        Fail(tweetCallback);
        return;
    }
    if (!ComposeSheet::IsAvailable(ComposeSheet::Service::Twitter)) {
        QBAlert::ShowSimple(nullptr, UnavailableTitle, NoAccountMessage, ServiceTexts::Button);
        Fail(tweetCallback);
        return;
    }
    sheetShown = true;
    ComposeSheet::Present(ComposeSheet::Service::Twitter, text, "", "", [](int result) { OnTweetFinished(result); });
}

void TwitterHelper::OnTweetFinished(int result) {
    sheetShown = false;
    // The copy keeps the running function alive if the callback sends another tweet and so
    // replaces tweetCallback.
    if (auto callback = tweetCallback) callback(result == ComposeSheet::ResultDone ? std::nullopt : ServiceFailed());
}

}  // namespace ZellCore::Social
