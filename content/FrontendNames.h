#pragma once
// The names of the front-end screens' own pictures and texts that the content tools draw beside the
// shared ones of ContentNames.h: the splash, the story pages, the start-up scene's burst, the world
// selection's pieces and the links screen's pictures.
#include <string>

namespace ZellCore::FrontendNames {

// Splash sequence: two full-screen pictures.
inline constexpr const char* SplashStudio = "Screens/splash_studio";
inline constexpr const char* SplashPresents = "Screens/splash_presents";

// Story sequences: one shared background, the captions that run over it and the story's pictures.
inline constexpr const char* StoryBackground = "Screens/story_background";
inline constexpr const char* StoryCaptionPrefix = "Screens/story_caption_";  // + 1 .. 11
inline constexpr int StoryCaptionCount = 11;
inline constexpr const char* StoryCaptions[StoryCaptionCount] = {
    "WHAT A RACE THAT WAS",      "THE HILLS CHEER FOR YOU",   "EVEN THE ICE FIELDS SING",  "ZELL RESTS AT LAST",
    "THANK YOU FOR PLAYING",      "ZELL HAS A ROCKET WHEEL",   "IT FLIES OVER THE HILLS",   "BUT FUEL RUNS OUT",
    "LAND ON YOUR WHEEL",         "RACE THE CLOCK",            "A NEW WORLD AWAITS"};
inline std::string StoryCaption(int n) { return StoryCaptionPrefix + std::to_string(n); }
// The story's own full-screen pictures, + 1 .. StoryPictureCount: each covers the page before it whole.
inline constexpr const char* StoryPicturePrefix = "Screens/story_picture_";
inline constexpr int StoryPictureCount = 3;
inline std::string StoryPicture(int n) { return StoryPicturePrefix + std::to_string(n); }
// Where each story picture shows the racer's wheel: its centre as fractions of the picture's width and
// height, its radius as a fraction of the height. Standing on a hill top (or flying), it stays clear of the
// caption that runs along the screen's bottom while its page zooms and turns the picture.
struct StoryWheel {
    double X, Y, Radius;
};
inline constexpr StoryWheel StoryWheels[StoryPictureCount] = {{0.28, 0.545, 0.094}, {0.24, 0.552, 0.094}, {0.55, 0.4, 0.125}};

// Start-up scene: the five burst particles, + 1 .. 5.
inline constexpr const char* BackdropBurstPrefix = "Particles/backdrop_burst_";
// Start-up scene: its art around the logo, which the burst clears (the logo stays).
inline constexpr const char* BackdropSun = "Backdrop/sun";
inline constexpr const char* BackdropCloud = "Backdrop/cloud";
inline constexpr const char* BackdropHills = "Backdrop/hills";
inline constexpr const char* BackdropRacer = "Backdrop/racer";
inline constexpr const char* BackdropStar = "Backdrop/star";

// Information screen: the credits placed along its scene, first to last.
inline constexpr const char* CreditPrefix = "Screens/credit_";  // + 1 .. CreditCount
inline constexpr int CreditCount = 7;
inline constexpr const char* Credits[CreditCount][2] = {
    {"ZELL", "A ROCKET WHEEL ADVENTURE"}, {"GAME DESIGN", "THE ZELL TEAM"},   {"PROGRAMMING", "THE ZELL TEAM"},
    {"ART", "DRAWN BY THE ART TOOL"},     {"MUSIC AND SOUND", "THE ZELL TEAM"}, {"TESTED BY", "OUR FRIENDS AND FAMILIES"},
    {"THANK YOU", "FOR PLAYING"}};
inline std::string Credit(int n) { return CreditPrefix + std::to_string(n); }
inline constexpr int CreditWidth = 800, CreditHeight = 240;  // full-size pixels, the scene's units

// World selection.
inline constexpr const char* WorldButtonPrefix = "Screens/world_button_";  // + 1 .. 4
inline constexpr const char* WorldFrame = "Screens/world_frame";
inline constexpr const char* WorldInfoBox = "Screens/world_info_box";
inline constexpr const char* PanelScreenBackground = "Screens/panel_background";
inline constexpr const char* UnlockWorldsButton = "Buttons/unlock_worlds";
inline constexpr const char* LeaderboardButton = "Buttons/leaderboard";
inline constexpr const char* AchievementsButton = "Buttons/achievements";

// Links screen.
inline constexpr const char* LinksTop = "Screens/links_top";
inline constexpr const char* LinksBottom = "Screens/links_bottom";
inline constexpr const char* LinksCentre = "Screens/links_centre";

}  // namespace ZellCore::FrontendNames
