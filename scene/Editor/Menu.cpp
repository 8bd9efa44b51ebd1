/*
 * Runs a tree of menus from key presses. Opening a child moves the Active flag from parent to
 * child, and Back returns it. Keys are tied to entries by position, through a map for lookup and a
 * list that keeps their order, so adding and removing must touch both. HandleInput serves the
 * children before the menu itself and compares Active with WasActive, its value at the start of
 * the call, so that one press is not answered by two levels.
 */
#include "scene/Editor/Menu.h"

#include <algorithm>

#include "engine/Input/InputState.h"
#include "framework/core/Exceptions.h"

namespace Quenby::UI::Menus {

using Corbel::Framework::ArgumentException;
using Corbel::Framework::KeyNotFoundException;
using Keys = Corbel::Framework::Input::Keys;

namespace {
// Gamepad bits the menus also answer to; no gamepad reports them here.
constexpr int ButtonA = 0x1000;
constexpr int LeftShoulder = 0x100;
constexpr int StickLeft = 0x200000;
constexpr int StickUp = 0x10000000;
constexpr int StickDown = 0x20000000;
constexpr int StickRight = 0x40000000;
}  // namespace

// An empty list gets one blank value, so that ValueIndex 0 is valid and NextValue does not take a
// remainder by zero.
MenuEntry::MenuEntry(std::vector<std::string> values) : Values(std::move(values)) {
    if (Values.empty()) Values.emplace_back();
}

const std::string& MenuEntry::GetValue() const { return Values[static_cast<size_t>(ValueIndex)]; }

void MenuEntry::NextValue() { ValueIndex = (ValueIndex + 1) % static_cast<int32_t>(Values.size()); }

// Steps round the front without going negative: with three values, 2 gives 1 and 0 gives 3 - 1 =
// 2.
void MenuEntry::PreviousValue() { ValueIndex = (ValueIndex != 0 ? ValueIndex : static_cast<int32_t>(Values.size())) - 1; }

void MenuEntry::HandleInput(const Corbel::Framework::GameTime&, const Input::InputState& input) {
    if (input.IsNewKeyPress(Keys::OemPlus)) NextValue();
    if (input.IsNewPress(Keys::OemMinus, LeftShoulder)) PreviousValue();
}

Menu::Menu(MenuCallback callback, std::string name) : Callback(std::move(callback)), Name(std::move(name)) {}

// The key gets the position the next entry will take, so the caller must append exactly one entry
// right after. A duplicate throws before anything is stored.
void Menu::AddKey(const std::string& key) {
    if (indexByKey.count(key)) throw ArgumentException("The menu already has an entry with the key '" + key + "'.", "key");
    const auto index = static_cast<int32_t>(Entries.size());
    indexByKey.emplace(key, index);
    keyOrder.emplace_back(key, index);
}

void Menu::AddEntry(const std::string& key) { AddEntry(std::vector<std::string>{key}, key); }

void Menu::AddEntry(const std::string& text, const std::string& key) { AddEntry(std::vector<std::string>{text}, key); }

void Menu::AddEntry(std::vector<std::string> texts, const std::string& key) {
    AddKey(key);
    Entries.emplace_back(std::move(texts));
}

void Menu::RemoveEntry(int32_t index) {
    const std::string number = std::to_string(index);
    if (!indexByKey.count(number) || index < 0 || index >= EntryCount())
        throw ArgumentException("The menu has no entry keyed by the index " + number + ".", "index");
    const std::string key = KeyOf(index);
    // Only the removed key goes: with keys "0", "1" and "2", removing 1 leaves "2" mapped to 2
    // although its entry has moved to position 1, until RebuildKeys runs.
    indexByKey.erase(key);
    keyOrder.erase(std::find_if(keyOrder.begin(), keyOrder.end(), [&](const auto& k) { return k.first == key; }));
    Entries.erase(Entries.begin() + index);
}

void Menu::ClearEntries() {
    indexByKey.clear();
    keyOrder.clear();
    Entries.clear();
}

// The keys come in entry order, and each one's place in the list becomes its index; Entries is not
// touched.
void Menu::RebuildKeys(const std::vector<std::string>& keys) {
    indexByKey.clear();
    keyOrder.clear();
    for (size_t i = 0; i < keys.size(); ++i) {
        indexByKey[keys[i]] = static_cast<int32_t>(i);
        keyOrder.emplace_back(keys[i], static_cast<int32_t>(i));
    }
}

bool Menu::HasEntry(const std::string& key) const { return indexByKey.count(key) != 0; }

int32_t Menu::IndexOf(const std::string& key) const {
    auto it = indexByKey.find(key);
    if (it == indexByKey.end()) throw KeyNotFoundException("The menu has no entry '" + key + "'.");
    return it->second;
}

std::string Menu::KeyOf(int32_t index) const {
    for (const auto& [key, i] : keyOrder)
        if (i == index) return key;
    return {};
}

void Menu::EnableEntry(const std::string& key) { Entries[static_cast<size_t>(IndexOf(key))].Enable(); }

void Menu::DisableEntry(const std::string& key) { Entries[static_cast<size_t>(IndexOf(key))].Disable(); }

Menu* Menu::GetChild(const std::string& name) const {
    for (const auto& [childName, child] : Children)
        if (childName == name) return child.get();
    return nullptr;
}

// The name becomes an entry and its key as well, which is how HandleInput finds the child of the
// selected entry. Both duplicate tests come before the first change.
void Menu::AddChild(std::shared_ptr<Menu> child, const std::string& name) {
    if (GetChild(name)) throw ArgumentException("The menu already has a child menu '" + name + "'.", "name");
    AddKey(name);
    Entries.emplace_back(std::vector<std::string>{name});
    child->SetParent(this);
    Children.emplace_back(name, std::move(child));
}

// An unknown name is ignored, so HandleInput can pass on the key of a plain entry when Right is
// pressed.
void Menu::OpenChild(const std::string& name) {
    if (Menu* child = GetChild(name)) {
        child->Active = true;
        Active = false;
    }
}

void Menu::Back() {
    Active = false;
    if (Parent) Parent->Active = true;
}

// Unlike Back, this makes no parent active again.
void Menu::CloseAll() {
    Active = false;
    for (const auto& child : Children) child.second->CloseAll();
}

// Looks at up to n entries, the starting one last, so the loop ends even with nothing enabled.
// With four entries, 1 selected and 2 disabled, it settles on 3.
void Menu::SelectNext() {
    const int32_t n = EntryCount();
    if (n == 0) return;
    if (!Wrap && SelectedIndex == n - 1) return;
    int32_t index = SelectedIndex;
    for (int32_t step = 0; step < n; ++step) {
        index = (index + 1) % n;
        if (Entries[static_cast<size_t>(index)].Enabled) {
            SelectedIndex = index;
            return;
        }
    }
}

void Menu::SelectPrevious() {
    const int32_t n = EntryCount();
    if (n == 0) return;
    if (!Wrap && SelectedIndex == 0) return;
    int32_t index = SelectedIndex;
    for (int32_t step = 0; step < n; ++step) {
        index = (index != 0 ? index : n) - 1;
        if (Entries[static_cast<size_t>(index)].Enabled) {
            SelectedIndex = index;
            return;
        }
    }
}

// Called on the top menu it covers three levels, down to the grandchildren; on a menu with a
// parent, only that menu and its children.
template <typename Flag>
bool Menu::AnyInTree(Flag&& flag) const {
    if (flag(*this)) return true;
    for (const auto& [name, child] : Children) {
        // Below the top menu only the direct children count; the top asks each child's own tree.
        if (Parent ? flag(*child) : child->AnyInTree(flag)) return true;
    }
    return false;
}

bool Menu::IsAnyActive() const {
    return AnyInTree([](const Menu& m) { return m.Active; });
}
bool Menu::AnyJustClosed() const {
    return AnyInTree([](const Menu& m) { return m.JustClosed(); });
}
bool Menu::AnyJustOpened() const {
    return AnyInTree([](const Menu& m) { return m.JustOpened(); });
}

void Menu::LoadContent(ContentCache& content) {
    for (const auto& child : Children) child.second->LoadContent(content);
}

void Menu::HandleInput(const GameTime& time, InputState& input) {
    // Taken before the children run: a child's Back sets this menu's Active during the loop, and
    // JustOpened then sees the change.
    WasActive = Active;
    // Goes over a copy, so a callback that adds a child menu does not invalidate the loop.
    for (const auto& child : std::vector(Children)) child.second->HandleInput(time, input);
    if (!Active || Entries.empty()) return;
    if (input.IsNewPress(Keys::Down, StickDown)) SelectNext();
    if (input.IsNewPress(Keys::Up, StickUp)) SelectPrevious();
    if (input.IsNewPress(Keys::Right, StickRight)) OpenChild(KeyOf(SelectedIndex));
    // When a child has closed on this same Left press, this menu is active again by now;
    // AnyJustClosed keeps the press from closing it too.
    if (input.IsNewPress(Keys::Left, StickLeft) && !AnyJustClosed() && Parent) Back();
    // Removing entries does not adjust SelectedIndex, so it may lie past the end.
    if (SelectedIndex >= 0 && SelectedIndex < EntryCount()) Entries[static_cast<size_t>(SelectedIndex)].HandleInput(time, input);
    if (input.IsNewPress(Keys::Enter, ButtonA) && SelectedIndex >= 0 && SelectedIndex < EntryCount() &&
        Entries[static_cast<size_t>(SelectedIndex)].Enabled && !AnyJustClosed()) {
        const std::string key = KeyOf(SelectedIndex);
        if (GetChild(key)) OpenChild(key);
        else if (Callback) Callback(key);
    }
}

}  // namespace Quenby::UI::Menus
