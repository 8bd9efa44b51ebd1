#pragma once
// The rate prompt: asks the player to rate the game, until the player either rates it or declines; then it
// never asks again (the rated flag is kept in the save store). "Remind me later" leaves it to ask again.
// Rating opens the game's review page.
#include <string>

namespace ZellCore::Social {

class RatePrompt {
public:
    static constexpr const char* RatedKey = "GameIsRated";  // 11 characters
    static constexpr const char* TitlePrefix = "Rate ";     // 5 characters, then the game's name
    static constexpr const char* Message =
        "If you enjoy playing it, would you take a moment to rate it? It won't take long.";  // 80 characters
    static constexpr const char* CancelButton = "No thanks";      // 9
    static constexpr const char* RateButton = "Rate it now";      // 11
    static constexpr const char* LaterButton = "Remind me later";  // 15
    static constexpr const char* ReviewPrefix =
        "https://apps.example.invalid/WebObjects/MZStore.woa/wa/viewContentsUserReviews?ids=id";  // 85
    static constexpr const char* ReviewSuffix = "&type=Purple+Software";  // 21
    static constexpr const char* GameName = "Zell";
    // The game's store identifier: a setting of the build.
    static constexpr const char* AppStoreId = "600000001";  // 9 characters

    static void Init(const std::string& appId);
    static void Show(const std::string& gameName);
    static void OnAnswer(int buttonIndex);
    static const std::string& ReviewUrl() { return reviewUrl; }
    static int ShownCount() { return shown; }

private:
    static inline std::string reviewUrl = std::string(ReviewPrefix) + AppStoreId + ReviewSuffix;
    static inline int shown = 0;
};

}  // namespace ZellCore::Social
