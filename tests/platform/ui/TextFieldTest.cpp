#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/host/WindowEvents.h"
#include "platform/ui/TextField.h"
#include "UiTestSupport.h"

namespace Platform::UI {
namespace {

// Records the delegate calls; "return" resigns, as a Done key does.
class Recorder : public TextFieldDelegate {
public:
    std::vector<std::string> calls;
    std::vector<std::string> changes;  // the text as it will be after each change
    bool allowChanges = true;
    void TextFieldDidBeginEditing(TextField&) override { calls.push_back("begin"); }
    void TextFieldDidEndEditing(TextField& f) override { calls.push_back("end:" + f.Text()); }
    bool TextFieldShouldChangeCharacters(TextField& f, TextRange r, const std::string& s) override {
        std::string next = f.Text();
        next.replace(r.Location, r.Length, s);
        changes.push_back(next);
        return allowChanges;
    }
    bool TextFieldShouldReturn(TextField& f) override {
        calls.push_back("return");
        f.ResignFirstResponder();
        return true;
    }
};

using TextFieldEditing = UiTest;

// Keys as the input script names them, through the host's hook.
void Type(const std::vector<std::pair<std::string, bool>>& keys) {
    for (const auto& [name, down] : keys) WindowEvents::TakesScriptKey(name, down);
}

TEST_F(TextFieldEditing, ScriptedKeysTypeEditAndReturn) {
    auto field = std::make_shared<TextField>(Rect{10, 10, 200, 30});
    field->SetKeyboardType(KeyboardType::EmailAddress);
    field->SetReturnKeyType(ReturnKeyType::Done);
    Recorder r;
    field->SetDelegate(&r);
    Window::Top().AddSubview(field);
    // Keys reach nothing until the field is touched: they go on to the game.
    EXPECT_FALSE(WindowEvents::TakesScriptKey("A", true));
    Window::Top().RouteTouch(2, TouchPhase::Began, {20, 20});
    Window::Top().RouteTouch(2, TouchPhase::Ended, {20, 20});
    ASSERT_TRUE(field->IsFirstResponder());
    Type({{"A", true}, {"A", false}, {"LeftShift", true}, {"D2", true}, {"B", true}, {"LeftShift", false},
          {"OemPeriod", true}, {"X", true}, {"Back", true}, {"C", true}});
    EXPECT_EQ(field->Text(), "a@B.c");
    EXPECT_EQ(r.changes.front(), "a");
    EXPECT_EQ(r.changes.back(), "a@B.c");  // the delegate hears every keystroke before editing ends
    EXPECT_FALSE(WindowEvents::TakesScriptKey("F1", true));  // not a text key: the game's
    EXPECT_TRUE(WindowEvents::TakesScriptKey("Enter", true));
    EXPECT_FALSE(field->IsFirstResponder());
    EXPECT_EQ(r.calls, (std::vector<std::string>{"begin", "return", "end:a@B.c"}));
    EXPECT_FALSE(WindowEvents::TakesScriptKey("A", true));
}

TEST_F(TextFieldEditing, TheWindowKeyboardTypesTextAndKeepsItsKeysFromTheGame) {
    auto field = std::make_shared<TextField>(Rect{0, 0, 100, 30});
    Window::Top().AddSubview(field);
    std::vector<int> gameKeys;
    auto game = [&](int sym, bool down, bool) { if (down) gameKeys.push_back(sym); };
    auto key = [&](int sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        WindowEvents::Handle(e, nullptr, game);
    };
    auto text = [&](const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        WindowEvents::Handle(e, nullptr, game);
    };
    key(SDLK_a);  // not editing: the game's
    EXPECT_EQ(gameKeys, (std::vector<int>{SDLK_a}));
    ASSERT_TRUE(field->BecomeFirstResponder());
    key(SDLK_h);
    text("h\xC3\xA9");
    key(SDLK_BACKSPACE);
    key(SDLK_F1);
    EXPECT_EQ(field->Text(), "h");
    EXPECT_EQ(gameKeys, (std::vector<int>{SDLK_a, SDLK_F1}));
    key(SDLK_RETURN);  // the default delegate answers yes and the field keeps editing
    EXPECT_TRUE(field->IsEditing());
}

TEST_F(TextFieldEditing, ARefusedChangeLeavesTheText) {
    auto field = std::make_shared<TextField>(Rect{0, 0, 100, 30});
    Recorder r;
    r.allowChanges = false;
    field->SetDelegate(&r);
    Window::Top().AddSubview(field);
    ASSERT_TRUE(field->BecomeFirstResponder());
    Window::Top().InsertText("xyz");
    EXPECT_EQ(field->Text(), "");
    EXPECT_EQ(r.changes.size(), 1u);
}

TEST_F(TextFieldEditing, SecureEntryNeverShowsTheText) {
    auto field = std::make_shared<TextField>(Rect{0, 0, 200, 30});
    field->SetSecureTextEntry(true);
    Window::Top().AddSubview(field);
    ASSERT_TRUE(field->BecomeFirstResponder());
    Window::Top().InsertText("s3cr\xC3\xA9t");  // six characters, one of two bytes
    EXPECT_EQ(field->Text(), "s3cr\xC3\xA9t");
    EXPECT_EQ(field->DisplayText(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    EXPECT_EQ(field->Description().find("s3cr"), std::string::npos);
    Window::Top().KeyByName("Back", true);
    EXPECT_EQ(field->Text(), "s3cr\xC3\xA9");  // a whole character goes

    // Drawn, the field shows the same bullets as a plain field showing bullets would, not the letters.
    auto plain = std::make_shared<TextField>(Rect{0, 40, 200, 30});
    plain->SetText(field->DisplayText());
    auto letters = std::make_shared<TextField>(Rect{0, 80, 200, 30});
    letters->SetText(field->Text());
    auto picture = [](TextField& f) {
        auto* s = f.BackingSurface(1);
        cairo_surface_flush(s);
        const int n = cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s);
        const unsigned char* d = cairo_image_surface_get_data(s);
        return std::vector<unsigned char>(d, d + n);
    };
    field->ResignFirstResponder();  // no caret
    EXPECT_EQ(picture(*field), picture(*plain));
    EXPECT_NE(picture(*field), picture(*letters));
}

}  // namespace
}  // namespace Platform::UI
