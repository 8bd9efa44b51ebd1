/*
 * Tests the menu classes without a window by faking key presses and checking which entry is
 * selected, which menu is active and which keys reach the callback. Most tests build a small
 * panel, drive it directly or through simulated keys, then read its state back. Presses always go
 * to the outermost menu, so the submenu tests also cover how input is passed down to an open
 * child. The last test builds a real folder tree on disk and browses it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/Input/InputState.h"
#include "engine/Utilities/GameClock.h"
#include "framework/core/Exceptions.h"
#include "framework/host/GameTime.h"
#include "framework/input/KeyboardState.h"
#include "scene/Editor/MenuPanel.h"

namespace {

using Corbel::Framework::Input::Keyboard;
using Corbel::Framework::Input::Keys;
using Quenby::UI::Menus::FolderBrowserMenu;
using Quenby::UI::Menus::Menu;
using Quenby::UI::Menus::MenuEntry;
using Quenby::UI::Menus::MenuPanel;

// A menu driven by single key presses through the input state.
struct MenuInput {
    Quenby::Input::InputState input{nullptr};
    Quenby::Utilities::GameClock clock;
    Corbel::Framework::GameTime time;

    // Plays one full press: an update with the key down, then one with it up, each handled by the
    // menu. The release lets the same key count as a new press next time, and keeps the shared
    // keyboard state from leaking into later tests.
    void Press(Menu& menu, Keys key) {
        Keyboard::SetKeyState(key, true);
        input.Update(clock);
        menu.HandleInput(time, input);
        Keyboard::SetKeyState(key, false);
        input.Update(clock);
        menu.HandleInput(time, input);
    }
};

// The callback holds the raw pointer, so the vector must outlive the panel. With null, choices are
// dropped.
std::shared_ptr<MenuPanel> Panel(std::vector<std::string>* chosen = nullptr) {
    return std::make_shared<MenuPanel>([chosen](const std::string& key) {
        if (chosen) chosen->push_back(key);
    }, "menu", Corbel::Framework::Vector2(100.0f, 100.0f), 0);
}

TEST(MenuTest, SelectionSkipsDisabledEntriesAndWrapsOnlyWhenAsked) {
    MenuInput keys;
    auto menu = Panel();
    // The qualified call picks the base class AddEntry whatever MenuPanel declares.
    for (const char* key : {"A", "B", "C"}) menu->Menu::AddEntry(key);
    menu->DisableEntry("B");
    menu->Activate();
    // Selection starts at 0 and passes over disabled 1 to land on 2. A second Down finds nothing
    // further and stays there.
    keys.Press(*menu, Keys::Down);
    EXPECT_EQ(menu->SelectedIndex, 2);
    keys.Press(*menu, Keys::Down);
    EXPECT_EQ(menu->SelectedIndex, 2);
    keys.Press(*menu, Keys::Up);
    EXPECT_EQ(menu->SelectedIndex, 0);
    menu->Wrap = true;
    menu->SelectedIndex = 2;
    keys.Press(*menu, Keys::Down);
    EXPECT_EQ(menu->SelectedIndex, 0);
}

TEST(MenuTest, AMenuWhoseEntriesAreAllDisabledStopsAfterOneRound) {
    auto menu = Panel();
    for (const char* key : {"A", "B"}) {
        menu->Menu::AddEntry(key);
        menu->DisableEntry(key);
    }
    menu->Wrap = true;
    // With wrapping on and nothing enabled, a search without a limit would hang here rather than
    // fail.
    menu->SelectNext();
    menu->SelectPrevious();
    EXPECT_EQ(menu->SelectedIndex, 0);
}

TEST(MenuTest, OptionsCycleWithMinusAndPlus) {
    MenuEntry entry({"1", "2", "3"});
    // Starting from "1", stepping back wraps to "3", and stepping forward wraps to "1" again.
    entry.PreviousValue();
    EXPECT_EQ(entry.GetValue(), "3");
    entry.NextValue();
    EXPECT_EQ(entry.GetValue(), "1");
}

TEST(MenuTest, LeftInAChildReturnsToTheParentWithoutTheParentReacting) {
    MenuInput keys;
    std::vector<std::string> chosen;
    auto parent = Panel(&chosen);
    parent->Menu::AddEntry("Top");
    auto child = Panel(&chosen);
    child->Menu::AddEntry("Inner");
    // Adding the child also creates its entry, "Sub", at index 1 after "Top".
    parent->AddChild(child, "Sub");
    ASSERT_TRUE(parent->HasEntry("Sub"));
    parent->Activate();
    keys.Press(*parent, Keys::Down);
    keys.Press(*parent, Keys::Enter);
    EXPECT_TRUE(child->Active);
    EXPECT_FALSE(parent->Active);
    EXPECT_TRUE(parent->IsOpen());
    keys.Press(*parent, Keys::Left);
    EXPECT_TRUE(parent->Active);
    EXPECT_FALSE(child->Active);
    EXPECT_EQ(parent->SelectedIndex, 1);  // the parent kept its selection: it did not see that Left
    // Both panels share this vector, so empty means that neither opening nor leaving a submenu
    // counts as a choice.
    EXPECT_TRUE(chosen.empty());
    keys.Press(*parent, Keys::Up);
    keys.Press(*parent, Keys::Enter);
    EXPECT_EQ(chosen, std::vector<std::string>{"Top"});
}

TEST(MenuTest, KeysAreUniqueAndRemovalLeavesLaterIndicesToTheOwner) {
    auto menu = Panel();
    for (const char* key : {"0", "1", "2"}) menu->Menu::AddEntry(key);
    EXPECT_THROW(menu->Menu::AddEntry("1"), Corbel::Framework::ArgumentException);
    // Child menus share the key space of plain entries. The count of 3 below shows that neither
    // rejected add left anything behind.
    EXPECT_THROW(menu->AddChild(Panel(), "2"), Corbel::Framework::ArgumentException);
    EXPECT_EQ(menu->EntryCount(), 3);
    // Removal leaves a gap: "2" stays at index 2 although the count is now 2, so the count is no
    // upper bound for indices.
    menu->RemoveEntry(1);
    EXPECT_EQ(menu->EntryCount(), 2);
    EXPECT_EQ(menu->IndexOf("2"), 2);
    EXPECT_EQ(menu->KeyOf(1), "");
    EXPECT_THROW(menu->RemoveEntry(1), Corbel::Framework::ArgumentException);
    EXPECT_THROW(menu->IndexOf("x"), Corbel::Framework::KeyNotFoundException);
}

TEST(MenuTest, TheFolderBrowserListsSubfoldersFirstAndKeysFilesByContentName) {
    namespace fs = std::filesystem;
    // The process id keeps parallel runs apart, and the removal below clears leftovers from an
    // earlier run.
    const fs::path root = fs::temp_directory_path() / ("zell-browser-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Art/trees");
    for (const char* name : {"Art/a.png", "Art/b.png", "Art/b@2x.png", "Art/trees/oak.png"}) {
        // The temporary stream closes at the end of the statement, so each file is complete before
        // Build reads the folder.
        std::ofstream(root / name) << "x";
    }
    std::vector<std::string> chosen;
    FolderBrowserMenu browser([&](const std::string& key) { chosen.push_back(key); }, "browser",
                              Corbel::Framework::Vector2(20.0f, 20.0f), 0);
    browser.Build(root.string() + "/", "Art");
    EXPECT_TRUE(browser.Built);
    ASSERT_EQ(browser.EntryCount(), 3);
    EXPECT_EQ(browser.Entries[0].GetValue(), "trees");
    EXPECT_TRUE(browser.HasEntry("Art/a"));
    EXPECT_TRUE(browser.HasEntry("Art/b"));
    ASSERT_NE(browser.GetChild("trees"), nullptr);
    EXPECT_TRUE(browser.GetChild("trees")->HasEntry("Art/trees/oak"));

    MenuInput keys;
    browser.Activate();
    keys.Press(browser, Keys::Enter);  // the folder entry opens its menu
    EXPECT_TRUE(browser.GetChild("trees")->Active);
    // The browser passes this Enter to the open child, whose selected entry is the oak file.
    keys.Press(browser, Keys::Enter);
    EXPECT_EQ(chosen, std::vector<std::string>{"Art/trees/oak"});

    FolderBrowserMenu missing(nullptr, "none", Corbel::Framework::Vector2(0.0f, 0.0f), 0);
    EXPECT_THROW(missing.Build(root.string() + "/", "Nothing"), Corbel::Framework::IOException);
    fs::remove_all(root);
}

}  // namespace
