/*
 * Runs the shop's rows, which open and close on a click and can offer a button while open.
 * RaiseClick flips Selected and the background, HandleInput gives a touch to either the button or
 * the row, and Draw picks the open or the closed content. BuyItem adds the purchase: its question
 * is answered in OnConfirmResult, which spends the coins and equips. The two look rows add the
 * stored ownership, the equipped id and a preview. SetTexture comes before drawing, and
 * SetPosition places the parts that move with a row.
 */
#include "game/Shop/ShopItem.h"

#include "content/ContentNames.h"
#include "engine/Audio/AudioManager.h"
#include "game/Screens/Frontend/MenuAudio.h"
#include "engine/Content/ContentCache.h"
#include "engine/Display/GlyphFont.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/RandomHelper.h"
#include "engine/Utilities/TextHelper.h"
#include "framework/graphics/SpriteFont.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"
#include "services/Alerts/QBAlert.h"
#include "services/Analytics.h"
#include "services/Progress/AchievementTable.h"

namespace ZellCore::Shop {

namespace {
namespace N = ContentNames;
using Corbel::Framework::Vector2;
using Quenby::Audio::AudioManager;
using Quenby::Platform::DeviceInfo;
using Quenby::Storage::KeyValueStore;
using Quenby::UI::Alerts::QBAlert;
using Quenby::Utilities::TextHelper;

// These two models get a wider row below, and outside the tablet family a larger badge offset in
// OwnedBadge.
bool WideModel() { return DeviceInfo::ModelIndex == 5 || DeviceInfo::ModelIndex == 10; }

}  // namespace

// A scale that is not positive counts as 1, so callers can divide by the result.
float RowLayout::Scale() { return DeviceInfo::DisplayScale > 0.0f ? DeviceInfo::DisplayScale : 1.0f; }
float RowLayout::Width() { return float(Quenby::Display::Screen::Width); }

Vector2 RowLayout::IconPosition(Vector2 row, bool selected) {
    if (DeviceInfo::Family == DeviceInfo::FamilyTablet) return row - Vector2(385.0f, selected ? 80.5f : 0.0f);
    // On a screen 960 wide, a row at (480, 300) has its icon at (110.4, 300) when closed and
    // (110.4, 262) when open.
    return row - Vector2(float(0.385 * Width()), selected ? 38.0f : 0.0f);
}

ShopItemBase::ShopItemBase(Quenby::UI::WidgetCallback callback, float x, float y)
    : RectWidget(std::move(callback), Vector2(x, y), BackgroundTexture) {}

ShopItem::ShopItem(Quenby::UI::WidgetCallback callback, float x, float y, std::string itemTitle,
                   std::string itemDescription, std::string buyTexture)
    : ShopItemBase(std::move(callback), x, y), title(std::move(itemTitle)), description(std::move(itemDescription)) {
    // The button calls the virtual OnBuyPressed at press time, so a derived row's version runs
    // although the lambda is made in this constructor. It holds a plain this, so the button must
    // not be pressed after the row is gone.
    buyButton = std::make_shared<Quenby::UI::RectWidget>([this](std::any) { OnBuyPressed(); }, Vector2(x, y),
                                                         std::move(buyTexture));
    if (WideModel()) Scale = Vector2(1.2f, 1.0f);
}

// The textures must be loaded before the wrap at the end, because the anchor uses the row
// picture's width and the text has to stop short of the button's.
void ShopItem::SetTexture(Quenby::Content::ContentCache& cache) {
    using Corbel::Framework::Graphics::SpriteFont;
    TitleFont = cache.Load<SpriteFont>(TitleFontName);
    BodyFont = cache.Load<SpriteFont>(BodyFontName);
    normalTexture = cache.Load<Texture2D>(BackgroundTexture, Quenby::Content::CachePriority::Screen);
    selectedTexture = cache.Load<Texture2D>(SelectedTexture, Quenby::Content::CachePriority::Screen);
    normalOrigin = Vector2(float(normalTexture->Width() / 2.0), float(normalTexture->Height() / 2.0));
    selectedOrigin = Vector2(float(selectedTexture->Width() / 2.0), float(selectedTexture->Height() / 2.0));
    // Selected may already be set by a click before loading, when RaiseClick had no pictures to
    // swap.
    Texture = Selected ? selectedTexture : normalTexture;
    Origin = Selected ? selectedOrigin : normalOrigin;
    buyButton->SetTexture(cache);
    const double buttonWidth = buyButton->Texture ? buyButton->Texture->Width() : 0;
    // Measured from the row's centre, as the anchor is once Position.X is taken off, so the wrap
    // does not depend on where the row stands. Width 960, scale 1 and a button 160 wide give 480 -
    // 200 - 80 = 200. The 200 here must match the one in SetPosition.
    const float buttonLeft = float(RowLayout::Width() / 2.0 - 200.0 / RowLayout::Scale() - buttonWidth / 2.0);
    const float width = buttonLeft - DescriptionGap / RowLayout::Scale() - (DescriptionAnchor().X - Position.X);
    descriptionLines = Quenby::Utilities::TextHelper::WrapLines(*BodyFont, description, width);
}

Vector2 ShopItem::DescriptionAnchor() const {
    const double rowWidth = (normalTexture ? normalTexture->Width() : 0) * double(Scale.X);
    return Vector2(float(Position.X - rowWidth / 2.0 + DescriptionInset / RowLayout::Scale()), Position.Y + 25.0f);
}

std::vector<Corbel::Framework::Rectangle> ShopItem::DescriptionBounds() const {
    std::vector<Rectangle> bounds;
    if (!BodyFont) return bounds;
    const float lineHeight = BodyFont->MeasureString("X").Y;
    const Vector2 first = DescriptionAnchor();
    for (size_t i = 0; i < descriptionLines.size(); ++i) {
        const Vector2 size = BodyFont->MeasureString(descriptionLines[i]);
        // DrawDetails steps its lines the same way, so change both together. The box is centred on
        // the line's y: a first line at 325 and a line height of 30 put the second at 355, and a
        // text 30 high gets a box from 340.
        bounds.emplace_back(Quenby::Utilities::TruncateToInt(first.X),
                            Quenby::Utilities::TruncateToInt(first.Y + lineHeight * float(i) - size.Y / 2.0f),
                            Quenby::Utilities::TruncateToInt(size.X), Quenby::Utilities::TruncateToInt(size.Y));
    }
    return bounds;
}

void ShopItem::SetPosition(Vector2 p) {
    const float s = RowLayout::Scale();
    // Works from p, since Position still holds the old place until the base call.
    buyButton->SetPosition(Vector2(float(p.X + RowLayout::Width() / 2.0 - 200.0 / s), float(p.Y + 40.0 / s)));
    Widget::SetPosition(p);
}

bool ShopItem::TouchOver(const Quenby::UI::Widget& button, const Quenby::Input::InputState& input, Point offset) const {
    return button.GetBoundsAt(offset).Contains(input.PrimaryPoint);
}

void ShopItem::HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input, Point offset) {
    if (Selected && !Owned) buyButton->HandleInput(clock, input, offset);
    // A touch over the button of an open row is kept from the row, which could take it as a click
    // and close. After Bought that area counts as row again.
    if (!(Selected && !Bought && TouchOver(*buyButton, input, offset))) Widget::HandleInput(clock, input, offset);
}

bool ShopItem::IsPressed() const {
    if (Selected) return pressed && !buyButton->IsPressed();
    return pressed;
}

void ShopItem::RaiseClick() {
    // Flipped before the base call, so whatever the click sets off there sees the new state.
    Selected = !Selected;
    if (normalTexture && selectedTexture) {
        Texture = Selected ? selectedTexture : normalTexture;
        Origin = Selected ? selectedOrigin : normalOrigin;
    }
    Screens::PlayMenuSound(N::SoundClick, 0.7f);
    Widget::RaiseClick();
}

void ShopItem::Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) {
    Widget::Draw(batch, effects, alpha);
    const float s = RowLayout::Scale();
    if (TitleFont)
        TextHelper::DrawString(batch, *TitleFont, title, TopOfRow() + Vector2(-250.0f / s, 80.0f / s), TitleColour, 0, 1.0f);
    if (Selected)
        DrawDetails(batch);
    else
        DrawCollapsed(batch);
}

void ShopItem::DrawDetails(SpriteBatch& batch) {
    if (!BodyFont) return;
    const float lineHeight = BodyFont->MeasureString("X").Y;
    const Vector2 first = DescriptionAnchor();
    for (size_t i = 0; i < descriptionLines.size(); ++i)
        TextHelper::DrawString(batch, *BodyFont, descriptionLines[i], first + Vector2(0.0f, lineHeight * float(i)), BodyColour, 0,
                               1.0f);
}

BuyItem::BuyItem(Quenby::UI::WidgetCallback callback, float x, float y, std::string itemTitle,
                 std::string itemDescription, int32_t id, int32_t itemPrice, Quenby::UI::WidgetCallback needCoinsCallback)
    : ShopItem(std::move(callback), x, y, std::move(itemTitle), std::move(itemDescription), N::ButtonBuy),
      needCoins(std::move(needCoinsCallback)),
      itemId(id),
      price(itemPrice) {
    // Shares the buy button's place; HandleInput and DrawDetails use one or the other according to
    // Owned. The argument of Equip carries nothing.
    equipButton = std::make_shared<Quenby::UI::RectWidget>([this](std::any) { Equip(0); }, Vector2(x, y), N::ButtonEquip);
}

void BuyItem::SetTexture(Quenby::Content::ContentCache& cache) {
    ShopItem::SetTexture(cache);
    coinIcon.SetTexture(cache, N::CoinIcon, Quenby::Content::CachePriority::Screen);
    equipButton->SetTexture(cache);
    badge.LoadContent(cache);
}

void BuyItem::SetPosition(Vector2 p) {
    ShopItem::SetPosition(p);
    // Copied from the buy button, so the base call that moves it must come first.
    equipButton->SetPosition(buyButton->Position);
}

void BuyItem::HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input, Point offset) {
    // Equipping another row does not touch this one, so this is where a row learns that its look
    // is no longer the equipped one.
    RefreshEquipped();
    if (Selected) {
        if (!Owned)
            buyButton->HandleInput(clock, input, offset);
        else if (!Equipped)
            equipButton->HandleInput(clock, input, offset);
    }
    const float s = RowLayout::Scale();
    // Placed from the screen width, not from the row's x, and only in this method, so the price
    // drawn beside the icon also depends on HandleInput having run.
    coinIcon.Position = Vector2(float(RowLayout::Width() - 360.0 / s), float(double(TopOfRow().Y) + 80.0 / s));
    if (Equipped) badge.Update(clock.ElapsedSeconds(), Position, RowHeight());
    const bool overButton = (!Bought && TouchOver(*buyButton, input, offset)) || TouchOver(*equipButton, input, offset);
    // An equipped row shows no button, so its whole area can toggle it; otherwise a touch over a
    // button of an open row stays with the button.
    if (!(Selected && !Equipped && overButton)) Widget::HandleInput(clock, input, offset);
}

void BuyItem::Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) {
    ShopItem::Draw(batch, effects, alpha);
    if (!Owned)
        coinIcon.Draw(batch);
    else if (Equipped)
        badge.Draw(batch);
}

// The owned text stands where the badge would and gives way to it once the look is equipped.
void BuyItem::DrawCollapsed(SpriteBatch& batch) {
    if (!Owned)
        Quenby::Display::GlyphFont::DrawString(batch, std::to_string(price),
                                               coinIcon.Position + Vector2(50.0f / RowLayout::Scale(), 0.0f), 1.0f, 0);
    else if (!Equipped && TitleFont)
        TextHelper::DrawString(batch, *TitleFont, OwnedText, OwnedBadge::PlaceOnRow(Position, RowHeight()), TitleColour, 1, 1.0f);
}

void BuyItem::DrawDetails(SpriteBatch& batch) {
    ShopItem::DrawDetails(batch);
    if (!Owned)
        buyButton->Draw(batch);
    else if (!Equipped)
        equipButton->Draw(batch);
    // The price, or OWNED, as the collapsed row shows them.
    DrawCollapsed(batch);
}

std::string BuyItem::ConfirmMessage() const {
    return std::string(ConfirmStart) + title + ConfirmMiddle + std::to_string(price) + ConfirmEnd;
}

void BuyItem::OnBuyPressed() {
    // This method only checks and asks, and a balance equal to the price is enough. The coins are
    // spent in OnConfirmResult.
    if (PlayerProgress::GetCoins() < price) {
        QBAlert::ShowWithButton(WhileAlive<int>([this](int b) { OnNotEnoughCoinsResult(b); }), PoorTitle, PoorMessage, PoorCancel,
                                std::string(PoorOther));
        Screens::PlayMenuSound(N::SoundRefuse, 1.0f);
        return;
    }
    QBAlert::ShowWithButton(WhileAlive<int>([this](int b) { OnConfirmResult(b); }), ConfirmTitle, ConfirmMessage(), ConfirmNo,
                            std::string(ConfirmYes));
    Screens::PlayMenuSound(N::SoundClick, 0.7f);
}

void BuyItem::OnNotEnoughCoinsResult(int button) {
    if (button == 1 && needCoins) needCoins(std::any(0));
}

void BuyItem::OnConfirmResult(int button) {
    if (button != 1) return;
    PlayerProgress::SpendCoins(price);
    // Virtual, so a look row also stores its id and plays the equip sound.
    Equip(0);
    Owned = true;
    Bought = true;
}

void BuyItem::Equip(int) {
    Equipped = true;
    // Without this the badge would appear already complete, as it is built with its animation
    // over.
    badge.Restart();
}

namespace {
// The completion of a look's purchase, before the coins are spent: owned, saved, counted.
void RecordLook(const std::string& ownedKey, const char* achievement, const char* event, int32_t id,
                int32_t (*countOwned)()) {
    // Set first, so the count logged below is taken with this look already stored.
    KeyValueStore::Set(ownedKey, true);
    KeyValueStore::SaveOrLog("a bought look");
    Progress::AchievementTable::Add(achievement);
    Analytics::LogEvent(event, {"item", std::to_string(id), "owned", std::to_string(countOwned())});
}
}  // namespace

void LookItemA::SetTexture(Quenby::Content::ContentCache& cache) {
    BuyItem::SetTexture(cache);
    preview.SetTexture(cache, N::RacerWheelPrefix + std::to_string(itemId), Quenby::Content::CachePriority::Screen);
}

void LookItemA::SetPosition(Vector2 p) {
    preview.Position = RowLayout::IconPosition(p, Selected);
    BuyItem::SetPosition(p);
}

void LookItemA::RaiseClick() {
    // Tested before the base call, which flips Selected, so opening an unowned row is logged and
    // closing it is not.
    if (!Selected && !Owned) Analytics::LogEvent(ViewedEvent, {"item", std::to_string(itemId)});
    BuyItem::RaiseClick();
}

void LookItemA::Equip(int ignored) {
    // The id has to be stored as well as the flag, since RefreshEquipped compares against it at
    // the next HandleInput and would otherwise clear Equipped.
    PlayerProgress::SetEquippedLookA(itemId);
    Screens::PlayMenuSound(N::SoundEquip, 1.0f);
    BuyItem::Equip(ignored);
}

void LookItemA::RefreshEquipped() { Equipped = PlayerProgress::GetEquippedLookA() == itemId; }

void LookItemA::OnConfirmResult(int button) {
    if (button == 1)
        RecordLook(ProgressKeys::OwnedItemA(itemId), Achievement, BoughtEvent, itemId, &PlayerProgress::CountOwnedItemsA);
    // Called for each answer: on button 1 it spends the coins and equips, on another it returns
    // without effect.
    BuyItem::OnConfirmResult(button);
}

void LookItemA::Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) {
    BuyItem::Draw(batch, effects, alpha);
    preview.Draw(batch);
}

LookItemB::LookItemB(Quenby::UI::WidgetCallback callback, float x, float y, std::string itemTitle,
                     std::string itemDescription, int32_t id, int32_t itemPrice, Quenby::UI::WidgetCallback needCoinsCallback)
    : BuyItem(std::move(callback), x, y, std::move(itemTitle), std::move(itemDescription), id, itemPrice,
              std::move(needCoinsCallback)) {
    const double performance = DeviceInfo::PerformanceFactor > 0.0f ? DeviceInfo::PerformanceFactor : 1.0;
    // A performance factor of 0.5 passes 10 * 0.5 = 5 to the emitter; a factor that is not
    // positive counts as 1.
    emitter = std::make_unique<Quenby::Particles::BurstEmitter>(Quenby::Utilities::TruncateToInt(10.0 * performance), false);
    emitter->FadeInEnd = 0.1f;
    emitter->FadeOutStart = 0.4f;
}

void LookItemB::SetTexture(Quenby::Content::ContentCache& cache) {
    BuyItem::SetTexture(cache);
    emitter->SetTexture(cache, N::RacerThrustPrefix + std::to_string(itemId), 3);
}

void LookItemB::SetPosition(Vector2 p) {
    emitterPosition = RowLayout::IconPosition(p, Selected);
    BuyItem::SetPosition(p);
}

void LookItemB::HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input, Point offset) {
    // A burst starts only when the draw is 0, so not on every call. Selected is not asked, so the
    // preview runs on closed rows as well.
    if (Quenby::Utilities::RandomHelper::Next(0, 2) == 0)
        emitter->Burst(emitterPosition, 30.0f / RowLayout::Scale(), 10.0f, 1, 0.75f, 1.0f, Vector2(0.0f, 0.0f));
    emitter->Update(clock.ElapsedSeconds());
    BuyItem::HandleInput(clock, input, offset);
}

void LookItemB::RaiseClick() {
    if (!Selected && !Owned) Analytics::LogEvent(ViewedEvent, {"item", std::to_string(itemId)});
    BuyItem::RaiseClick();
}

void LookItemB::Equip(int ignored) {
    PlayerProgress::SetEquippedLookB(itemId);
    Screens::PlayMenuSound(N::SoundEquip, 1.0f);
    BuyItem::Equip(ignored);
}

// Compared by id, so among rows with different ids at most one is equipped.
void LookItemB::RefreshEquipped() { Equipped = PlayerProgress::GetEquippedLookB() == itemId; }

void LookItemB::OnConfirmResult(int button) {
    // The key and the count function must belong to the same kind of look, or the logged total
    // would not cover this purchase.
    if (button == 1)
        RecordLook(ProgressKeys::OwnedItemB(itemId), Achievement, BoughtEvent, itemId, &PlayerProgress::CountOwnedItemsB);
    BuyItem::OnConfirmResult(button);
}

void LookItemB::Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) {
    BuyItem::Draw(batch, effects, alpha);
    emitter->DrawAt(batch);
}

}  // namespace ZellCore::Shop
