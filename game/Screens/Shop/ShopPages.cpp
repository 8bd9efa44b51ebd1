/*
 * Runs the shop's screens from one pattern: a constructor builds buttons or rows, Enter loads
 * their textures, Update passes input on while no editor is open, and DrawHud draws the page's own
 * content before the shared shop parts. List rows come either from a catalogue file or from fixed
 * offers. Player state is read from the progress service and the key-value store, so ownership
 * shows as it stood when the page was built, and equipped looks as they stood on Enter. Leaving a
 * page means setting the next screen, with a menu sound, and letting the screen system act on it.
 */
#include "game/Screens/Shop/ShopPages.h"

#include <cstdio>

#include "content/ContentNames.h"
#include "content/ShopNames.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Physics/UnitConverter.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/GameClock.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteBatch.h"
#include "game/Actors/PreviewRacer.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"
#include "game/ScreenNames.h"
#include "game/Screens/Frontend/MenuAudio.h"
#include "game/Shop/CheatItem.h"
#include "game/Shop/InAppItems.h"
#include "game/Shop/OfferItems.h"
#include "game/UI/ButtonWidget.h"
#include "services/Analytics.h"
#include "services/Cheats/CheatManager.h"

namespace ZellCore::Shop {

namespace {
namespace N = ContentNames;
namespace S = ShopNames;
using Corbel::Framework::Rectangle;
using Corbel::Framework::Vector2;
using Display = Quenby::Display::Screen;
using Quenby::Platform::DeviceInfo;
using Quenby::Storage::KeyValueStore;

std::string Number(int32_t value) { return std::to_string(value); }
}  // namespace

UpgradePage::UpgradePage(GraphicsDevice* device, const std::optional<std::string>& argument)
    : ShopPage(device, ScreenNames::ShopHub, S::TitleHub, argument) {
    // Only the upper row depends on the device. On phones 0.375 and 0.625 lie 0.125 either side of
    // the middle; on tablets the upper row sits higher, at 0.325.
    const bool tablet = DeviceInfo::Family == DeviceInfo::FamilyTablet;
    const float upper = tablet ? 0.325f : 0.375f;
    // Turns a member handler into a widget callback. The callback holds a bare this, so no copy of
    // it may be called after the page is gone.
    auto bind = [this](void (UpgradePage::*handler)(std::any)) { return [this, handler](std::any id) { (this->*handler)(id); }; };
    buttons.Add(std::make_shared<IconButton>(bind(&UpgradePage::OnLooksA), 0.25f, upper, S::HubButton, S::HubIconLooksA));
    buttons.Add(std::make_shared<IconButton>(bind(&UpgradePage::OnLooksB), 0.25f, 0.625f, S::HubButton, S::HubIconLooksB));
    buttons.Add(std::make_shared<IconButton>(bind(&UpgradePage::OnCheats), 0.75f, upper, S::HubButton, S::HubIconCheats));
    // This slot leads nowhere: a tap gives the refusal sound and changes no state.
    buttons.Add(std::make_shared<IconButton>([](std::any) { Screens::PlayMenuSound(N::SoundRefuse, 1.0f); }, 0.75f, 0.625f,
                                             S::HubButton, S::HubIconSoon));
    buttons.Add(std::make_shared<Quenby::UI::RectWidget>(bind(&UpgradePage::OnRestore), 0.875f, 0.9f, S::RestoreButton));
    buttons.Add(std::make_shared<UI::Caption>(0.51f, 0.85f, S::CoinsButton, bind(&UpgradePage::OnCoins), S::CoinsCaption));
    racer = std::make_unique<Actors::PreviewRacer>(&GetWorld());
    // The racer is placed in simulation units, so the screen centre has to be converted first.
    racer->SetPosition(Quenby::Physics::UnitConverter::ToSimUnits(Vector2(Display::Width * 0.5f, Display::Height * 0.5f)));
}

// Defined here because the header only forward-declares PreviewRacer, and unique_ptr needs the
// complete type to delete it.
UpgradePage::~UpgradePage() = default;

void UpgradePage::Enter(ContentCache& content) {
    // The qualified name calls the CharacterBase version even if PreviewRacer has an override.
    // Looks are read at each Enter, so the racer wears what is equipped at that moment.
    racer->CharacterBase::LoadContent(content, PlayerProgress::GetEquippedLookA(), PlayerProgress::GetEquippedLookB());
    buttons.LoadContent(content);
    ShopPage::Enter(content);
}

void UpgradePage::Update(GameClock& clock, InputState& input) {
    // An open editor holds back the racer, the buttons and the bump tap, while ShopPage::Update
    // below still runs each frame.
    if (!EditorActive()) {
        racer->Update(clock);
        buttons.HandleInput(clock, input);
        // Spans 45% to 60% of the width and 40% to 60% of the height, cut to whole numbers: at a
        // width of 1000 it starts at 450 and is 150 wide.
        const Rectangle tapArea(int(Display::Width * 0.45), int(Display::Height * 0.4), int(Display::Width * 0.15),
                                int(Display::Height * 0.2));
        if (input.IsTap() && tapArea.Contains(input.PrimaryPoint)) Screens::PlayMenuSound(N::SoundBump, 1.0f);
    }
    ShopPage::Update(clock, input);
}

void UpgradePage::DrawHud(SpriteBatch& batch) {
    // Drawn first so that the buttons and then the shared shop parts lie over the racer.
    racer->Draw(batch);
    buttons.Draw(batch);
    ShopPage::DrawHud(batch);
}

std::pair<std::string, std::optional<std::string>> UpgradePage::ReturnTarget(const std::string& stored) {
    // The first separator splits the value, so later ones stay in the argument. A value that ends
    // with its only separator gives an empty argument, which is not the same as none.
    const size_t at = stored.find(ReturnSeparator);
    // A value without the separator names a screen with no argument.
    if (at == std::string::npos) return {stored, std::nullopt};
    return {stored.substr(0, at), stored.substr(at + 1)};
}

void UpgradePage::OnBack() {
    // The stored value is read and left in place. Without one, the title becomes the next screen
    // and the argument is not touched.
    if (const std::string* stored = KeyValueStore::Find<std::string>(ReturnKey)) {
        auto [name, argument] = ReturnTarget(*stored);
        SetNextScreen(name);
        SetArgument(argument);
    } else {
        SetNextScreen(std::string(ScreenNames::Name(ScreenNames::Title)));
    }
    Screens::PlayMenuSound(N::SoundBack, 0.7f);
    // Raised last, once the screen name and argument are in place.
    SetRequested(true);
}

void UpgradePage::OnLooksA(std::any) {
    // The list alternates names and values, so entries must be added in pairs, with numbers turned
    // into text. It is logged before Go, as a snapshot of the player on leaving the hub.
    Analytics::LogEvent(LooksAEvent, {"coins", Number(PlayerProgress::GetCoins()), "purchased", Number(PlayerProgress::GetPurchasedCoins()),
                                      "score", Number(PlayerProgress::GetTotalScore()), "owned", Number(PlayerProgress::CountOwnedItemsA())});
    Go(ScreenNames::LookShopA, N::SoundClick);
}

void UpgradePage::OnLooksB(std::any) {
    // Same pairs as for the other looks page, except that the owned count is of B items.
    Analytics::LogEvent(LooksBEvent, {"coins", Number(PlayerProgress::GetCoins()), "purchased", Number(PlayerProgress::GetPurchasedCoins()),
                                      "score", Number(PlayerProgress::GetTotalScore()), "owned", Number(PlayerProgress::CountOwnedItemsB())});
    Go(ScreenNames::LookShopB, N::SoundClick);
}

void UpgradePage::OnCheats(std::any) {
    Analytics::LogEvent(CheatsEvent, {"coins", Number(PlayerProgress::GetCoins()), "purchased", Number(PlayerProgress::GetPurchasedCoins()),
                                      "score", Number(PlayerProgress::GetTotalScore())});
    Go(ScreenNames::CheatsShop, N::SoundClick);
}

void UpgradePage::OnCoins(std::any) {
    // The one hub event that also reports coins spent.
    Analytics::LogEvent(CoinsEvent, {"coins", Number(PlayerProgress::GetCoins()), "purchased", Number(PlayerProgress::GetPurchasedCoins()),
                                     "spent", Number(PlayerProgress::GetSpentCoins()), "score", Number(PlayerProgress::GetTotalScore())});
    Go(ScreenNames::CoinsShop, N::SoundClick);
}

// Asks for no other screen, so the hub stays up while the restore goes on.
void UpgradePage::OnRestore(std::any) { Restore::Start(); }

// The list is created here, before any derived constructor body runs, which lets those bodies add
// rows at once.
ListPage::ListPage(GraphicsDevice* device, int screen, std::string title, const std::optional<std::string>& argument)
    : ShopPage(device, screen, std::move(title), argument), list(std::make_unique<ItemScrollList>(listArea)) {}

void ListPage::FillFrom(const char* file,
                        const std::function<std::shared_ptr<ShopItem>(const CatalogueEntry&, float, float)>& make) {
    try {
        // The catalogue is read to its end before Fill starts, so a failed read adds no rows. Only
        // ContentLoadException is caught; other exceptions leave the constructor.
        list->Fill(ReadCatalogue(file, N::CatalogueItemElement), make);
    } catch (const Corbel::Framework::Content::ContentLoadException& e) {
        std::fprintf(stderr, "shop: %s\n", e.what());
    }
}

void ListPage::Enter(ContentCache& content) {
    list->LoadContent(content);
    ShopPage::Enter(content);
}

void ListPage::Update(GameClock& clock, InputState& input) {
    // Scrolling and row taps stop while an editor is open; the shared update does not.
    if (!EditorActive()) list->HandleInput(clock, input);
    ShopPage::Update(clock, input);
}

void ListPage::DrawHud(SpriteBatch& batch) {
    // The list draws in passes of its own (scrolled, then its bar).
    batch.End();
    list->Draw(batch);
    // The batch arrives begun and must be begun again here, because ShopPage::DrawHud and the
    // caller go on using it.
    batch.Begin();
    ShopPage::DrawHud(batch);
}

// Goes to the hub by name and leaves the stored return value alone, so the hub's own back still
// works from it.
void ListPage::OnBack() { Go(ScreenNames::ShopHub, N::SoundBack); }

// The coins page is a list page too, so its back leads to the hub and not to the page that ran
// short of coins.
void ListPage::OnNeedCoins(std::any) { Go(ScreenNames::CoinsShop, N::SoundClick); }

LookPageA::LookPageA(GraphicsDevice* device, const std::optional<std::string>& argument)
    : ListPage(device, ScreenNames::LookShopA, S::TitleLooksA, argument) {
    // Makes one row per catalogue entry at the place the list hands in. NeedCoins gives the row
    // its way to the coins page.
    FillFrom(N::WheelCatalogueFile, [this](const CatalogueEntry& e, float x, float y) -> std::shared_ptr<ShopItem> {
        auto item = std::make_shared<LookItemA>(list->LayoutCallback(), x, y, e.Title, e.Description, e.Id, e.Price, NeedCoins());
        // Ownership is the mere presence of the key; its value is not looked at. It is checked
        // once, as the row is built.
        if (KeyValueStore::ContainsKey(ProgressKeys::OwnedItemA(e.Id))) item->Owned = true;
        return item;
    });
}

LookPageB::LookPageB(GraphicsDevice* device, const std::optional<std::string>& argument)
    : ListPage(device, ScreenNames::LookShopB, S::TitleLooksB, argument) {
    FillFrom(N::ThrustCatalogueFile, [this](const CatalogueEntry& e, float x, float y) -> std::shared_ptr<ShopItem> {
        auto item = std::make_shared<LookItemB>(list->LayoutCallback(), x, y, e.Title, e.Description, e.Id, e.Price, NeedCoins());
        // B items have their own key family, so an A item and a B item with the same id are owned
        // separately.
        if (KeyValueStore::ContainsKey(ProgressKeys::OwnedItemB(e.Id))) item->Owned = true;
        return item;
    });
}

CoinsPage::CoinsPage(GraphicsDevice* device, const std::optional<std::string>& argument)
    : ListPage(device, ScreenNames::CoinsShop, S::TitleCoins, argument) {
    // Places and adds one row. The place is asked for just before the row is added, so the order
    // of the calls below is the order on the page. Each maker may return a different item type.
    auto add = [this](auto make) {
        const Vector2 at = list->NextRowPlace();
        list->Add(make(list->LayoutCallback(), at.X, at.Y));
    };
    // This row appears only on OS major version 5 or lower. Elsewhere the rows after it take the
    // earlier places, leaving no gap.
    if (DeviceInfo::OSMajorVersion <= 5)
        add([](auto cb, float x, float y) { return std::make_shared<VideoOfferItem>(cb, x, y); });
    add([](auto cb, float x, float y) { return std::make_shared<FacebookOfferItem>(cb, x, y); });
    add([](auto cb, float x, float y) { return std::make_shared<TweetOfferItem>(cb, x, y); });
    add([](auto cb, float x, float y) { return std::make_shared<DoubleCoinsItem>(cb, x, y); });
    // Pack numbers run from 0 to 4 and tell each row which pack it sells.
    for (int pack = 0; pack < 5; ++pack)
        add([pack](auto cb, float x, float y) { return std::make_shared<CoinPackItem>(cb, x, y, pack); });
    add([](auto cb, float x, float y) { return std::make_shared<UrlOfferItemB>(cb, x, y); });
    add([](auto cb, float x, float y) { return std::make_shared<UrlOfferItemA>(cb, x, y); });
}

}  // namespace ZellCore::Shop

namespace ZellCore::Cheats {

CheatsPage::CheatsPage(GraphicsDevice* device, const std::optional<std::string>& argument)
    : ListPage(device, ScreenNames::CheatsShop, ShopNames::TitleCheats, argument) {
    FillFrom(ContentNames::CheatCatalogueFile, [this](const Shop::CatalogueEntry& e, float x, float y) -> std::shared_ptr<Shop::ShopItem> {
        // A placeholder entry yields null in place of a row.
        if (e.Title == ContentNames::CheatPlaceholderTitle) return nullptr;
        // The cheat value is the entry's id plus one: id 0 gives Cheat(1). Reordering either side
        // would tie rows to the wrong cheats.
        return std::make_shared<CheatItem>(list->LayoutCallback(), x, y, e.Title, e.Description, e.Id, e.Price, NeedCoins(),
                                           Cheat(e.Id + 1));
    });
}

// Repeats the steps of ListPage::Enter without calling it, so a change made there must be made
// here as well. The help timer is not reset on entry.
void CheatsPage::Enter(ContentCache& content) {
    list->LoadContent(content);
    ShopPage::Enter(content);
}

void CheatsPage::Update(GameClock& clock, InputState& input) {
    // Time counts from the first update, even while an editor is open.
    shownSeconds = float(double(shownSeconds) + clock.ElapsedSeconds());
    // The delay must be exceeded, not just met. With frames of 0.25 s, the first reaches 0.25 and
    // waits; the second reaches 0.5 and asks. The flag is set before the call, so a page object
    // asks once.
    if (!helpOffered && shownSeconds > HelpDelaySeconds) {
        helpOffered = true;
        CheatManager::ShowHelpOnce();
    }
    ListPage::Update(clock, input);
}

}  // namespace ZellCore::Cheats
