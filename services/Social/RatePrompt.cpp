/*
 * Builds the review address and shows an alert whose button index comes back to OnAnswer; the
 * stored flag makes Show return early from then on.
 */
#include "services/Social/RatePrompt.h"

#include "engine/Storage/KeyValueStore.h"
#include "services/Alerts/QBAlert.h"
#include "platform/openurl/OpenUrl.h"

namespace ZellCore::Social {

using Quenby::Storage::KeyValueStore;

void RatePrompt::Init(const std::string& appId) { reviewUrl = std::string(ReviewPrefix) + appId + ReviewSuffix; }

void RatePrompt::Show(const std::string& gameName) {
    if (KeyValueStore::ContainsKey(RatedKey)) return;
    ++shown;
    Quenby::UI::Alerts::QBAlert::Show([](int button) { OnAnswer(button); }, TitlePrefix + gameName, Message,
                                      CancelButton, std::string(RateButton), std::string(LaterButton));
}

void RatePrompt::OnAnswer(int buttonIndex) {
    // 0 is the refusal and 1 the rating; any other index, such as the later button's, leaves the
    // flag unset.
    if (buttonIndex != 0 && buttonIndex != 1) return;
    // Stored before the review page opens, as the player may leave the game there.
    KeyValueStore::Set(RatedKey, true);
    KeyValueStore::SaveOrLog("the rate prompt's answer");
    if (buttonIndex == 1) Platform::OpenUrl::Open(reviewUrl);
}

}  // namespace ZellCore::Social
