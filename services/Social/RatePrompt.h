#pragma once
// The rate prompt: asks the player to rate the game, with a button that opens the game's store page and
// one that declines.
#include <string>

namespace ZellCore::Social {

class RatePrompt {
public:
    static constexpr const char* Title = "Enjoying Zell?";
    static constexpr const char* RateButton = "Rate it";
    static constexpr const char* LaterButton = "Not now";
    // Set by the build's store settings; logged when opened.
    static inline std::string StorePageAddress = "https://apps.example.invalid/zell";

    static void Show(const std::string& message);
    static int ShownCount() { return shown; }

private:
    static inline int shown = 0;
};

}  // namespace ZellCore::Social
