#pragma once
// The shop's rows. A row is a touch widget with a background, a title and, while opened (selected), a
// taller background with its description and one action button; a tap toggles it. BuyItem is a row paid
// with game coins: its buy button asks for confirmation in a native alert (or, short of coins, offers the
// coins page), then spends the price, marks the item owned and equips it at once; its row shows the price
// while for sale, the owned badge while equipped, and OWNED while owned and not equipped. LookItemA and
// LookItemB sell the racer's wheels and thrusters; ownership is a save-store key of the catalogue's prefix
// and the item id, the equipped look of each catalogue a progress entry read back every frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Display/QBAsset.h"
#include "engine/Particles/BurstEmitter.h"
#include "engine/UI/Widget.h"
#include "game/Shop/OwnedBadge.h"

namespace Corbel::Framework::Graphics {
class SpriteFont;
}

namespace ZellCore::Shop {

// Where a row's parts sit, by device: scale is the display scale (1 on tablets, 2 on phones).
struct RowLayout {
    static float Scale();
    static float Width();
    // The icon (or preview) of a row at the position: left of the title, higher while opened.
    static Corbel::Framework::Vector2 IconPosition(Corbel::Framework::Vector2 row, bool selected);
};

class ShopItemBase : public Quenby::UI::RectWidget {
public:
    // Fonts of each device's own folder, so that the text reads as large beside a row on a tablet.
    static constexpr const char* TitleFontName = "Fonts/row_title";
    static constexpr const char* BodyFontName = "Fonts/row_body";
    static constexpr const char* BackgroundTexture = "Shop/row";

    ShopItemBase(Quenby::UI::WidgetCallback callback, float x, float y);

    std::shared_ptr<Corbel::Framework::Graphics::SpriteFont> TitleFont;
    std::shared_ptr<Corbel::Framework::Graphics::SpriteFont> BodyFont;
    Color TitleColour{0, 0, 20, 255};
    Color BodyColour{0, 0, 20, 255};
    bool Owned = false;
};

class ShopItem : public ShopItemBase, public std::enable_shared_from_this<ShopItem> {
public:
    static constexpr const char* SelectedTexture = "Shop/row_selected";
    // The description's distance from the row's left edge and from the action button (tablet units).
    static constexpr float DescriptionInset = 30.0f;
    static constexpr float DescriptionGap = 20.0f;

    ShopItem(Quenby::UI::WidgetCallback callback, float x, float y, std::string title, std::string description,
             std::string buyTexture);

    using Widget::Draw;
    void Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) override;
    void HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input, Point offset) override;
    bool IsPressed() const override;
    void SetPosition(Vector2 p) override;
    // Opens or closes the row, then tells the list (its callback) to restack.
    void RaiseClick() override;
    void SetTexture(Quenby::Content::ContentCache& cache) override;

    virtual void DrawCollapsed(SpriteBatch& batch) {}
    virtual void DrawDetails(SpriteBatch& batch);
    virtual void OnBuyPressed() = 0;

    // The background's height now (the opened one is taller); 0 before loading.
    float RowHeight() const { return Texture ? float(Texture->Height()) : 0.0f; }
    // The point the title is drawn from: the top of the background.
    Vector2 TopOfRow() const { return Position - Vector2(0.0f, RowHeight() / 2.0f); }
    // Whether the touch is over one of this row's buttons (offset as given to HandleInput).
    bool TouchOver(const Quenby::UI::Widget& button, const Quenby::Input::InputState& input, Point offset) const;
    // The opened row's description, each line where it is drawn: from inside the row's left edge to short of
    // the action button, wrapped to that width when the fonts and pictures are loaded.
    std::vector<Rectangle> DescriptionBounds() const;

    const std::string& Title() const { return title; }
    const std::string& Description() const { return description; }
    Quenby::UI::RectWidget& BuyButton() { return *buyButton; }
    bool Bought = false;
    bool Selected = false;

protected:
    // Wraps an answer (of an alert or a service) so it reaches this row only while the row still exists.
    template <class Arg>
    std::function<void(Arg)> WhileAlive(std::function<void(Arg)> handler) {
        std::weak_ptr<ShopItem> alive = weak_from_this();
        return [alive, handler = std::move(handler)](Arg value) {
            if (alive.lock()) handler(std::move(value));
        };
    }

    std::shared_ptr<Texture2D> normalTexture;
    std::shared_ptr<Texture2D> selectedTexture;
    Vector2 normalOrigin{0.0f, 0.0f};
    Vector2 selectedOrigin{0.0f, 0.0f};
    std::string title;
    std::string description;
    std::vector<std::string> descriptionLines;
    std::shared_ptr<Quenby::UI::RectWidget> buyButton;

private:
    // The first line's anchor (left, vertically centred) for the row at its position.
    Vector2 DescriptionAnchor() const;
};

class BuyItem : public ShopItem {
public:
    static constexpr const char* PoorTitle = "Not Enough Coins";
    static constexpr const char* PoorMessage = "You need more coins for this. Get some now?";
    static constexpr const char* PoorCancel = "Not now";
    static constexpr const char* PoorOther = "Get coins";
    static constexpr const char* ConfirmTitle = "Buy It?";
    static constexpr const char* ConfirmStart = "Buy ";
    static constexpr const char* ConfirmMiddle = " for ";
    static constexpr const char* ConfirmEnd = " coins?";
    static constexpr const char* ConfirmNo = "No";
    static constexpr const char* ConfirmYes = "Yes";
    // Where a row for sale shows its price and the equipped one its badge, an owned row not equipped says so.
    static constexpr const char* OwnedText = "OWNED";

    BuyItem(Quenby::UI::WidgetCallback callback, float x, float y, std::string title, std::string description,
            int32_t id, int32_t price, Quenby::UI::WidgetCallback needCoins);

    using Widget::Draw;
    void Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) override;
    void HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input, Point offset) override;
    void SetPosition(Vector2 p) override;
    void SetTexture(Quenby::Content::ContentCache& cache) override;
    void DrawCollapsed(SpriteBatch& batch) override;
    void DrawDetails(SpriteBatch& batch) override;
    // The coin check, then the confirm alert.
    void OnBuyPressed() override;
    virtual void Equip(int ignored);
    virtual void OnNotEnoughCoinsResult(int button);
    // Button 1 spends the price, equips and marks the item owned; any other does nothing.
    virtual void OnConfirmResult(int button);

    // The confirm alert's message for this item.
    std::string ConfirmMessage() const;

    int32_t ItemId() const { return itemId; }
    int32_t Price() const { return price; }
    bool Equipped = false;
    Quenby::UI::RectWidget& EquipButton() { return *equipButton; }
    const OwnedBadge& Badge() const { return badge; }

protected:
    // Reads whether this item is the equipped one; the look items ask progress every frame.
    virtual void RefreshEquipped() {}

    std::shared_ptr<Quenby::UI::RectWidget> equipButton;
    Quenby::Display::QBAsset coinIcon;
    Quenby::UI::WidgetCallback needCoins;
    OwnedBadge badge;
    int32_t itemId;
    int32_t price;
};

// A wheel; its preview is the wheel's picture.
class LookItemA : public BuyItem {
public:
    static constexpr const char* ViewedEvent = "WheelViewed";
    static constexpr const char* BoughtEvent = "WheelBought";
    static constexpr const char* Achievement = "lookA";

    using BuyItem::BuyItem;

    using Widget::Draw;
    void Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) override;
    void SetPosition(Vector2 p) override;
    void SetTexture(Quenby::Content::ContentCache& cache) override;
    void RaiseClick() override;
    void Equip(int ignored) override;
    void OnConfirmResult(int button) override;

protected:
    void RefreshEquipped() override;

private:
    Quenby::Display::QBAsset preview{Vector2(0.0f, 0.0f), 0.0f, 1.2f};
};

// A thruster; its preview is a small burst of the thruster's particles.
class LookItemB : public BuyItem {
public:
    static constexpr const char* ViewedEvent = "ThrusterViewed";
    static constexpr const char* BoughtEvent = "ThrusterBought";
    static constexpr const char* Achievement = "lookB";

    LookItemB(Quenby::UI::WidgetCallback callback, float x, float y, std::string title, std::string description,
              int32_t id, int32_t price, Quenby::UI::WidgetCallback needCoins);

    using Widget::Draw;
    void Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) override;
    void HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input, Point offset) override;
    void SetPosition(Vector2 p) override;
    void SetTexture(Quenby::Content::ContentCache& cache) override;
    void RaiseClick() override;
    void Equip(int ignored) override;
    void OnConfirmResult(int button) override;

protected:
    void RefreshEquipped() override;

private:
    std::unique_ptr<Quenby::Particles::BurstEmitter> emitter;
    Vector2 emitterPosition{0.0f, 0.0f};
};

}  // namespace ZellCore::Shop
