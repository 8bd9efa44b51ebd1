/*
 * Loads a level's step pictures and walks the player through them. The constructor only looks for
 * the list file; Build loads the pictures and the button and decides whether the overlay already
 * counts as done. Activate starts at the first step, Update moves on by button or Enter, and Draw
 * shows the current picture. Step is the position they share, and reaching StepCount ends the
 * overlay. Build appends to the picture lists, so it is meant to run once per loader.
 */
#include "game/Overlays/XmlLayoutLoader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "content/ContentNames.h"
#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/UI/Widget.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "services/Race/RaceServices.h"
#include "services/Race/RaceSound.h"

namespace ZellCore::Content {

namespace CN = ContentNames;
using Quenby::Content::CachePriority;
using Quenby::Platform::DeviceInfo;
using Quenby::Storage::KeyValueStore;

XmlLayoutLoader::XmlLayoutLoader(const std::string& levelPath) : LayoutPath(levelPath + CN::StepsSuffix) {
    std::error_code error;
    // The error_code form does not throw: a missing or unreachable file just leaves HasLayout
    // false and SeenKey empty.
    HasLayout = std::filesystem::is_regular_file(LayoutPath, error);
    if (HasLayout) SeenKey = levelPath + CN::StepsSeenSuffix;
}

XmlLayoutLoader::~XmlLayoutLoader() = default;

void XmlLayoutLoader::Build(Quenby::Content::ContentCache& content) {
    // Without a list nothing is created and NextButton stays null, which is why Update and Draw
    // test it.
    if (!HasLayout) return;
    const float w = static_cast<float>(Quenby::Display::Screen::Width);
    const float h = static_cast<float>(Quenby::Display::Screen::Height);
    Background.Position = Vector2(w / 2.0f, h / 2.0f);
    try {
        // The texture must be in place first, since the scale divides by its size. A picture 512
        // wide on a screen 1024 wide is doubled; a larger one keeps its size.
        Background.SetTexture(content, CN::StepBackground, CachePriority::Screen);
        // The veil covers the whole screen, whatever its shape.
        Background.Scale = Vector2(std::max(1.0f, w / float(Background.Width())), std::max(1.0f, h / float(Background.Height())));
    } catch (const Corbel::Framework::Content::ContentLoadException& e) {
        std::fprintf(stderr, "content: step overlay: %s\n", e.what());
    }
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(LayoutPath.c_str());
    if (!parsed) std::fprintf(stderr, "content: step list '%s': %s\n", LayoutPath.c_str(), parsed.description());
    // Every step element, in document order, wherever it stands.
    for (const pugi::xpath_node& step : document.select_nodes(("//" + std::string(CN::StepElement)).c_str())) {
        const std::string name = std::string(CN::StepPicturePrefix) + step.node().text().get();
        try {
            // If Load throws, neither list has grown, so StepImages and StepOrigins keep matching
            // indexes. The size is read before the picture is moved away.
            auto picture = content.Load<Corbel::Framework::Graphics::Texture2D>(name, CachePriority::Screen);
            StepOrigins.emplace_back(picture->Width() / 2.0f, picture->Height() / 2.0f);
            StepImages.push_back(std::move(picture));
        } catch (const Corbel::Framework::Content::ContentLoadException& e) {
            std::fprintf(stderr, "content: step '%s' left out: %s\n", name.c_str(), e.what());
        }
    }
    CentreX = w * 0.5f;
    CentreY = h * 0.47f;
    const float buttonY = DeviceInfo::Family == DeviceInfo::FamilyTablet ? 0.73f : 0.78f;
    // The callback holds this, so the loader must stay alive at the same address for as long as
    // the button can be pressed.
    NextButton = std::make_shared<Quenby::UI::RectWidget>([this](std::any) { Advance(); }, 0.5f, buttonY,
                                                          std::string(CN::StepNextButton));
    try {
        NextButton->SetTexture(content);
    } catch (const Corbel::Framework::Content::ContentLoadException& e) {
        std::fprintf(stderr, "content: step overlay: %s\n", e.what());
    }
    // A two-player race counts as done without the store being asked.
    Done = Gameplay::RaceServices::Current().InMatch() || KeyValueStore::ContainsKey(SeenKey);
}

void XmlLayoutLoader::Activate() {
    Step = 0;
    enabled = true;
}

void XmlLayoutLoader::Advance() {
    // This may step past the last picture; Update tests for the end right after input, and Draw
    // checks the range.
    ++Step;
    Gameplay::PlayRaceSound(ClickSound, 0.7f);
}

void XmlLayoutLoader::Update(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input) {
    if (NextButton) NextButton->HandleInput(clock, input, Corbel::Framework::Point(0, 0));
    if (input.IsKeyReleased(Corbel::Framework::Input::Keys::Enter)) ++Step;
    // With three steps, a press while Step is 2 makes it 3 and ends the overlay. With no steps the
    // first update ends it.
    if (Step < StepCount()) return;
    if (!Gameplay::RaceServices::Current().InMatch()) KeyValueStore::Set(SeenKey, true);
    Done = true;
    Deactivate();
}

void XmlLayoutLoader::Draw(Corbel::Framework::Graphics::SpriteBatch& batch) const {
    if (Background.Texture) Background.Draw(batch);
    // Past the last step (or without any) there is no picture to show.
    if (Step >= 0 && Step < StepCount()) {
        batch.Draw(StepImages[static_cast<size_t>(Step)], Vector2(CentreX, CentreY), std::nullopt,
                   Corbel::Framework::Color::White, 0.0f, StepOrigins[static_cast<size_t>(Step)], 1.0f,
                   Corbel::Framework::SpriteEffects::None, 0.0f);
    }
    if (NextButton) NextButton->Draw(batch);
}

}  // namespace ZellCore::Content
