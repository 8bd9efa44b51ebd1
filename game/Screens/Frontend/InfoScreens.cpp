/*
 * Runs the credits scene and the page of links that leads to it. InfoScreen moves a camera target
 * along the scene on each update, slows it near the end and then asks for the title. LinksScreen
 * gathers its buttons in one panel whose presses all arrive in OnButton, which picks the action by
 * number. The two screens lead to each other by screen name and argument.
 */
#include "game/Screens/Frontend/InfoScreens.h"

#include "content/ContentNames.h"
#include "content/FrontendNames.h"
#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "framework/graphics/SpriteBatch.h"
#include "game/ScreenNames.h"
#include "game/Screens/Frontend/MenuAudio.h"
#include "game/UI/BackButton.h"
#include "platform/openurl/OpenUrl.h"
#include "services/Analytics.h"

namespace ZellCore::Screens {

namespace {
using Corbel::Framework::Vector2;
namespace N = ContentNames;
namespace F = FrontendNames;
}  // namespace

InfoScreen::InfoScreen(GraphicsDevice* graphicsDevice, bool showBackButton) : Screen(graphicsDevice, N::InfoScene) {
    // Without this button the pointer stays null, so every use below tests it first.
    if (showBackButton)
        backButton = std::make_shared<UI::BackButton>([this](std::any id) { OnBack(id); });
    Analytics::LogEvent(ShownEvent, {BackButtonKey, showBackButton ? "True" : "False"});
    // Puts the camera at the start of the scroll at once; later updates steer it with MoveTo.
    camera->SetPosition(cameraTarget);
}

void InfoScreen::Enter(ContentCache& content) {
    Screen::Enter(content);
    if (backButton) backButton->SetTexture(content);
    PlayWorldSong(2);
}

void InfoScreen::Update(GameClock& clock, InputState& input) {
    // While the editor is active the scroll, the timer and the button stand still, but the base
    // update still runs.
    if (!EditorActive()) {
        // The scroll moves 3 units per update, not per second. From 0 it passes 14800 after 4934
        // updates, at 14802.
        if (cameraTarget.X <= ScrollEnd) {
            cameraTarget.X += 3.0f;
        } else {
            // Covers 2 percent of the remaining distance per update, so the camera slows down
            // towards ScrollRest: from 14802 it moves 1.96 first.
            cameraTarget.X = float(cameraTarget.X + (ScrollRest - cameraTarget.X) * 0.02);
            // This applies with or without a back button. The IsRequested test keeps the timer
            // from replacing a change of screen already asked for.
            if (endTimer > EndSeconds && !IsRequested()) {
                SetNextScreen(std::string(ScreenNames::Name(ScreenNames::Title)));
                SetRequested(true);
            }
            // Counts clock seconds, so unlike the scroll this wait does not depend on the frame
            // rate.
            endTimer = float(double(endTimer) + clock.ElapsedSeconds());
        }
        if (backButton) backButton->HandleInputAt(clock, input);
        camera->MoveTo(cameraTarget);
    }
    Screen::Update(clock, input);
}

void InfoScreen::DrawHud(SpriteBatch& batch) {
    if (backButton) backButton->Draw(batch);
}

void InfoScreen::OnBack(std::any) {
    RequestScreen(ScreenNames::Name(ScreenNames::Links), GetArgument());
    PlayMenuSound(MenuSound);
}

LinksScreen::LinksScreen(GraphicsDevice* graphicsDevice) : Screen(graphicsDevice, N::LinksScene) {
    using Quenby::Display::Screen;
    const float cx = float(Screen::Width) / 2.0f, h = float(Screen::Height);
    top = Quenby::Display::QBAsset(Vector2(cx, h * 0.2f));
    bottom = Quenby::Display::QBAsset(Vector2(cx, h * 0.8f));
    centre = Quenby::Display::QBAsset(Screen::Center);
    const int model = Quenby::Platform::DeviceInfo::ModelIndex;
    if (model == 5 || model == 10) centre.Scale = Vector2(1.2f, 1.0f);
    auto press = [this](std::any id) { OnButton(id); };
    // The order of adding must stay in line with the cases in OnButton: back is 0, the three links
    // are 1 to 3, information is 4.
    buttons.Add(std::make_shared<UI::BackButton>(press));
    buttons.Add(std::make_shared<Quenby::UI::RectWidget>(press, 0.3f, 0.35f, N::LinksPicturePrefix + std::string("1")));
    buttons.Add(std::make_shared<Quenby::UI::RectWidget>(press, 0.3f, 0.55f, N::LinksPicturePrefix + std::string("2")));
    buttons.Add(std::make_shared<Quenby::UI::RectWidget>(press, 0.7f, 0.35f, N::LinksPicturePrefix + std::string("3")));
    buttons.Add(std::make_shared<Quenby::UI::RectWidget>(press, 0.7f, 0.55f, N::ButtonInfo));
}

void LinksScreen::Enter(ContentCache& content) {
    Screen::Enter(content);
    top.SetTexture(content, F::LinksTop, Quenby::Content::CachePriority::Screen);
    bottom.SetTexture(content, F::LinksBottom, Quenby::Content::CachePriority::Screen);
    centre.SetTexture(content, F::LinksCentre, Quenby::Content::CachePriority::Screen);
    buttons.LoadContent(content);
    PlayWorldSong(2);
}

void LinksScreen::Update(GameClock& clock, InputState& input) {
    buttons.HandleInput(clock, input);
    Screen::Update(clock, input);
}

void LinksScreen::DrawHud(SpriteBatch& batch) {
    // Drawn first, so that the top and bottom pictures and then the buttons lie over it.
    centre.Draw(batch);
    top.Draw(batch);
    bottom.Draw(batch);
    buttons.Draw(batch);
}

void LinksScreen::OnButton(std::any id) {
    // The id must hold an int; any_cast throws std::bad_any_cast for any other type.
    const int button = std::any_cast<int>(id);
    switch (button) {
    case 0:
        SetNextScreen(std::string(ScreenNames::Name(ScreenNames::Title)));
        SetRequested(true);
        PlayMenuSound(MenuSound);
        return;
    case 1:
    case 2:
    case 3:
        // Buttons count from 1 and the array from 0, so button 1 opens LinkAddresses[0].
        Platform::OpenUrl::Open(LinkAddresses[button - 1]);
        break;
    case 4: RequestScreen(ScreenNames::Name(ScreenNames::Information), std::string(InfoArgument)); break;
    default: return;
    }
    PlayMenuSound(ClickSound);
}

}  // namespace ZellCore::Screens
