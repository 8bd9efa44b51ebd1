#pragma once
// The five shop pages. The hub shows the player's racer in its equipped looks and leads to the two
// appearance pages, the cheats page and the coins page, and restores earlier purchases; its back returns
// to where the shop was opened from (the return key), else the title. The list pages go back to the hub,
// and their rows' need-coins answer opens the coins page.
#include <memory>
#include <optional>
#include <string>

#include "game/Screens/Shop/ShopPage.h"
#include "game/Shop/ItemScrollList.h"

namespace ZellCore::Actors {
class PreviewRacer;
}

namespace ZellCore::Shop {

class UpgradePage : public ShopPage {
public:
    static constexpr const char* LooksAEvent = "ShopWheels";
    static constexpr const char* LooksBEvent = "ShopThrusters";
    static constexpr const char* CheatsEvent = "ShopCheats";
    static constexpr const char* CoinsEvent = "ShopCoins";

    UpgradePage(GraphicsDevice* device, const std::optional<std::string>& argument);
    ~UpgradePage() override;

    void Update(GameClock& clock, InputState& input) override;
    void Enter(ContentCache& content) override;
    void DrawHud(SpriteBatch& batch) override;
    void OnBack() override;

    void OnLooksA(std::any);
    void OnLooksB(std::any);
    void OnCheats(std::any);
    void OnCoins(std::any);
    void OnRestore(std::any);

    // Where a stored return value leads: the screen name and its argument.
    static std::pair<std::string, std::optional<std::string>> ReturnTarget(const std::string& stored);

    Quenby::UI::WidgetPanel& Buttons() { return buttons; }
    Actors::PreviewRacer& Racer() { return *racer; }

private:
    Quenby::UI::WidgetPanel buttons;
    std::unique_ptr<Actors::PreviewRacer> racer;
};

// A page whose content is a list of rows.
class ListPage : public ShopPage {
public:
    ListPage(GraphicsDevice* device, int ownScreen, std::string titleTexture, const std::optional<std::string>& argument);

    void Update(GameClock& clock, InputState& input) override;
    void Enter(ContentCache& content) override;
    void DrawHud(SpriteBatch& batch) override;
    // To the hub.
    void OnBack() override;
    // A row's answer to the player short of coins: the coins page.
    void OnNeedCoins(std::any);

    ItemScrollList& List() { return *list; }

protected:
    // Reads a catalogue into the list; one that cannot be read leaves the list empty (logged).
    void FillFrom(const char* file, const std::function<std::shared_ptr<ShopItem>(const CatalogueEntry&, float, float)>& make);
    Quenby::UI::WidgetCallback NeedCoins() {
        return [this](std::any id) { OnNeedCoins(id); };
    }

    std::unique_ptr<ItemScrollList> list;
};

class LookPageA : public ListPage {
public:
    LookPageA(GraphicsDevice* device, const std::optional<std::string>& argument);
};

class LookPageB : public ListPage {
public:
    LookPageB(GraphicsDevice* device, const std::optional<std::string>& argument);
};

class CoinsPage : public ListPage {
public:
    CoinsPage(GraphicsDevice* device, const std::optional<std::string>& argument);
};

}  // namespace ZellCore::Shop

namespace ZellCore::Cheats {

// The cheat help alert of the first visit comes once the page has faded in, so that the page is seen behind
// it (an alert stops the frames at the last one drawn).
class CheatsPage : public Shop::ListPage {
public:
    static constexpr float HelpDelaySeconds = 0.4f;  // past the screen change's 0.35 s fade-in

    CheatsPage(GraphicsDevice* device, const std::optional<std::string>& argument);
    void Enter(ContentCache& content) override;
    void Update(GameClock& clock, InputState& input) override;

private:
    float shownSeconds = 0.0f;
    bool helpOffered = false;
};

}  // namespace ZellCore::Cheats
