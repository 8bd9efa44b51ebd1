#pragma once
// The level editor's keyboard menu: entries with option texts, a selection that moves over the enabled
// entries, child menus opened from the entry of the same name, and a callback given the chosen entry's key.
// A menu draws nothing; MenuPanel is the drawable one.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Corbel::Framework {
class GameTime;
namespace Graphics {
class SpriteBatch;
}
}  // namespace Corbel::Framework
namespace Quenby::Content {
class ContentCache;
}
namespace Quenby::Input {
class InputState;
}

namespace Quenby::UI::Menus {

using MenuCallback = std::function<void(const std::string& key)>;

class MenuEntry {
public:
    explicit MenuEntry(std::vector<std::string> values);

    const std::string& GetValue() const;
    void Enable() { Enabled = true; }
    void Disable() { Enabled = false; }
    void NextValue();
    void PreviousValue();
    // Plus cycles forward, then minus back; both may happen in one frame.
    void HandleInput(const Corbel::Framework::GameTime& time, const Input::InputState& input);

    std::vector<std::string> Values;
    bool Enabled = true;
    int32_t ValueIndex = 0;
};

class Menu {
public:
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using GameTime = Corbel::Framework::GameTime;
    using InputState = Input::InputState;
    using ContentCache = Content::ContentCache;

    Menu(MenuCallback callback, std::string name);
    virtual ~Menu() = default;

    virtual void Draw(SpriteBatch& batch) = 0;
    virtual void HandleInput(const GameTime& time, InputState& input);
    virtual void LoadContent(ContentCache& content);

    // A key already present throws ArgumentException and leaves the menu unchanged.
    void AddEntry(const std::string& key);
    void AddEntry(const std::string& text, const std::string& key);
    void AddEntry(std::vector<std::string> texts, const std::string& key);
    // The entry whose key is the index's decimal text; ArgumentException without such a key. Later
    // entries keep their keys' indices until the owner renumbers them.
    void RemoveEntry(int32_t index);
    void ClearEntries();
    bool HasEntry(const std::string& key) const;
    // KeyNotFoundException for an unknown key.
    int32_t IndexOf(const std::string& key) const;
    // The first key, in the order keys were added, that maps to the index; empty when none does.
    std::string KeyOf(int32_t index) const;
    void EnableEntry(const std::string& key);
    void DisableEntry(const std::string& key);

    // A name already taken throws ArgumentException.
    void AddChild(std::shared_ptr<Menu> child, const std::string& name);
    void OpenChild(const std::string& name);
    void Activate() { Active = true; }
    void Back();
    void CloseAll();
    void SetParent(Menu* menu) { Parent = menu; }

    // Over the enabled entries; a full round without one leaves the selection where it was.
    void SelectNext();
    void SelectPrevious();

    bool JustClosed() const { return WasActive && !Active; }
    bool JustOpened() const { return Active && !WasActive; }
    bool IsAnyActive() const;
    bool AnyJustClosed() const;
    bool AnyJustOpened() const;
    bool IsOpen() const { return Active || IsAnyActive(); }

    int32_t EntryCount() const { return static_cast<int32_t>(Entries.size()); }
    const std::vector<std::pair<std::string, int32_t>>& Keys() const { return keyOrder; }
    const std::vector<std::pair<std::string, std::shared_ptr<Menu>>>& GetChildren() const { return Children; }
    Menu* GetChild(const std::string& name) const;

    std::vector<MenuEntry> Entries;
    MenuCallback Callback;
    std::vector<std::pair<std::string, std::shared_ptr<Menu>>> Children;
    Menu* Parent = nullptr;
    std::string Name;
    bool WasActive = false;
    bool Active = false;
    bool Wrap = false;
    int32_t SelectedIndex = 0;

protected:
    void RebuildKeys(const std::vector<std::string>& keys);

private:
    template <typename Flag>
    bool AnyInTree(Flag&& flag) const;
    void AddKey(const std::string& key);

    // IndexByKey, with the order the keys were added in.
    std::unordered_map<std::string, int32_t> indexByKey;
    std::vector<std::pair<std::string, int32_t>> keyOrder;
};

}  // namespace Quenby::UI::Menus
