/*
 * Plays timed sequences of pictures and captions and moves to another screen when they finish.
 * ListScreen owns the sequence and does the updating and drawing; the derived constructors fill
 * it, and their OnSequenceEnd names the next screen. TextListScreen adds the story song and, on
 * two device models, black bars at the sides. Entries are added in the constructors because Enter
 * loads the content of what the sequence holds by then.
 */
#include "game/Screens/Frontend/ListScreens.h"

#include "content/FrontendNames.h"
#include "engine/Audio/AudioManager.h"
#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "framework/graphics/GraphicsDevice.h"
#include "framework/graphics/SpriteBatch.h"
#include "game/ScreenNames.h"
#include "game/Screens/Frontend/MenuAudio.h"
#include "game/Screens/Frontend/TitleScreen.h"

namespace ZellCore::Screens {

namespace {
using Corbel::Framework::Color;
using UI::ScrollListEntry;
namespace F = FrontendNames;

std::string Caption(int n) { return F::StoryCaption(n); }
std::string Picture(int n) { return F::StoryPicture(n); }
}  // namespace

ListScreen::ListScreen(GraphicsDevice* graphicsDevice, const std::string& levelName)
    : Screen(graphicsDevice, levelName), sequence(std::make_unique<UI::ScrollList>(OverlapSeconds)) {}

void ListScreen::Enter(ContentCache& content) { sequence->LoadContent(content); }

void ListScreen::Update(GameClock& clock, InputState&) {
    if (sequence->IsPlaying()) {
        sequence->Update(clock);
        // Tested after the update, so the end is noticed in the same frame. The ended flag makes
        // OnSequenceEnd run once, even if the sequence were to play again.
        if (!sequence->IsPlaying() && !ended) {
            ended = true;
            OnSequenceEnd();
        }
    }
}

void ListScreen::Draw(SpriteBatch& batch) {
    if (auto* d = batch.GraphicsDevice()) d->Clear(Color::Black);
    batch.Begin();
    // The sequence goes first, so that whatever DrawHud adds lies over the pictures.
    sequence->Draw(batch);
    DrawHud(batch);
    batch.End();
}

IntroListScreen::IntroListScreen(GraphicsDevice* graphicsDevice) : ListScreen(graphicsDevice, "") {
    // Replaces the sequence made by the base constructor to get a different overlap. This has to
    // come before the Add calls, since entries in the old list would be lost with it.
    sequence = std::make_unique<UI::ScrollList>(SplashOverlapSeconds);
    sequence->Add(ScrollListEntry(2.5f, F::SplashStudio));
    sequence->Add(ScrollListEntry(4.0f, F::SplashPresents));
}

// No argument is passed here, which differs from the empty string InfoListScreenA sends.
void IntroListScreen::OnSequenceEnd() { RequestScreen(ScreenNames::Name(ScreenNames::StartupScene), std::nullopt); }

TextListScreen::TextListScreen(GraphicsDevice* graphicsDevice, const std::string& levelName)
    : ListScreen(graphicsDevice, levelName) {
    using Quenby::Display::Screen;
    const int model = Quenby::Platform::DeviceInfo::ModelIndex;
    // On other models wideScreen stays false and DrawHud draws nothing.
    if (model == 5 || model == 10) {
        wideScreen = true;
        leftBar = Corbel::Framework::Rectangle(0, 0, BarWidth, Screen::Height);
        rightBar = Corbel::Framework::Rectangle(Screen::Width - BarWidth, 0, BarWidth, Screen::Height);
    }
}

void TextListScreen::Enter(ContentCache& content) {
    // Only the story screens start this song; IntroListScreen uses the plain ListScreen::Enter.
    PlayMenuSong(StorySong);
    ListScreen::Enter(content);
}

void TextListScreen::DrawHud(SpriteBatch& batch) {
    // The bars are the shared Pixel texture stretched over each rectangle, so they are skipped
    // until that texture exists.
    if (!wideScreen || !Quenby::Content::ContentCache::Pixel) return;
    batch.Draw(Quenby::Content::ContentCache::Pixel, leftBar, Color::Black);
    batch.Draw(Quenby::Content::ContentCache::Pixel, rightBar, Color::Black);
}

InfoListScreenA::InfoListScreenA(GraphicsDevice* graphicsDevice)
    : TextListScreen(graphicsDevice, ScreenNames::Name(ScreenNames::EndingStory)) {
    // Captions 1 and 2 and picture 1 are also used by InfoListScreenC, so changing them alters
    // both stories.
    sequence->Add(ScrollListEntry(7.0f, F::StoryBackground, Caption(1)));
    sequence->Add(ScrollListEntry(11.0f, Picture(1), Caption(2), 0.5f, 0.9f, 1.0f, 1.3f, 0.0f, 0.2f));
    sequence->Add(ScrollListEntry(11.0f, Picture(2), Caption(3), 0.5f, 0.9f, 1.3f, 1.0f, 0.0f, 0.0f));
    sequence->Add(ScrollListEntry(7.0f, F::StoryBackground, Caption(4)));
    sequence->Add(ScrollListEntry(7.0f, F::StoryBackground, Caption(5)));
}

// The argument is empty on purpose of the receiver's rule: only non-empty text gives the
// information screen its back button.
void InfoListScreenA::OnSequenceEnd() { RequestScreen(ScreenNames::Name(ScreenNames::Information), std::string()); }

InfoListScreenB::InfoListScreenB(GraphicsDevice* graphicsDevice)
    : TextListScreen(graphicsDevice, ScreenNames::Name(ScreenNames::IntroStory)) {
    sequence->Add(ScrollListEntry(7.0f, F::StoryBackground, Caption(6)));
    sequence->Add(ScrollListEntry(9.0f, Picture(3), Caption(7), 0.5f, 0.9f, 1.0f, 1.1f, 0.0f, 0.0f));
    sequence->Add(ScrollListEntry(7.0f, F::StoryBackground, Caption(8)));
    sequence->Add(ScrollListEntry(11.0f, Picture(1), Caption(9), 0.5f, 0.9f, 1.0f, 1.3f, 0.0f, 0.2f));
    sequence->Add(ScrollListEntry(10.0f, F::StoryBackground, Caption(10)));
}

void InfoListScreenB::OnSequenceEnd() {
    // Sends the same argument constant that TitleScreen defines, so the two must keep using one
    // value.
    RequestScreen(ScreenNames::Name(ScreenNames::WorldSelect), std::string(TitleScreen::PlayArgument));
}

// The argument is kept for the whole sequence and used only at its end; it may be absent.
InfoListScreenC::InfoListScreenC(GraphicsDevice* graphicsDevice, std::optional<std::string> screenArgument)
    : TextListScreen(graphicsDevice, ScreenNames::Name(ScreenNames::WorldStory)), argument(std::move(screenArgument)) {
    sequence->Add(ScrollListEntry(7.0f, F::StoryBackground, Caption(1)));
    sequence->Add(ScrollListEntry(11.0f, Picture(1), Caption(2), 0.5f, 0.9f, 1.0f, 1.3f, 0.0f, 0.2f));
    sequence->Add(ScrollListEntry(10.0f, F::StoryBackground, Caption(11)));
}

// Handed on unchanged, so an absent argument stays absent and does not become an empty string.
void InfoListScreenC::OnSequenceEnd() { RequestScreen(ScreenNames::Name(ScreenNames::WorldSelect), argument); }

}  // namespace ZellCore::Screens
