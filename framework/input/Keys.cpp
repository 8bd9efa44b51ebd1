/*
 * Translates two kinds of key identifier into Keys: names, as input scripts give them, and SDL key
 * codes, as the window gives them. Both lookups answer None for what they do not know, and callers
 * must test for it before feeding the keyboard. The tables are function-local statics, built on
 * the first call that reaches them and only read afterwards.
 */
#include "framework/input/Keys.h"

#include <SDL2/SDL_keycode.h>

#include <unordered_map>

namespace Corbel::Framework::Input {

// The table expands the same list as the enum, so a key added there is found here without further
// work. Matching is exact and case-sensitive: "F1" is found, "f1" gives None. The name "None"
// gives the same result as an unknown one.
Keys KeysFromName(const std::string& name) {
    static const std::unordered_map<std::string, Keys> byName = {
#define CORBEL_KEY_NAME(name, code) {#name, Keys::name},
        CORBEL_KEYS(CORBEL_KEY_NAME)
#undef CORBEL_KEY_NAME
    };
    const auto found = byName.find(name);
    return found == byName.end() ? Keys::None : found->second;
}

// Runs of consecutive codes are mapped by offset, and the table serves the rest.
Keys KeysFromSdl(int sdlKeycode) {
    // SDL letter codes are the lowercase characters: SDLK_c is 99, two past SDLK_a at 97, so the
    // result is 65 + 2 = 67, Keys::C.
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) return Keys(int(Keys::A) + (sdlKeycode - SDLK_a));
    if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) return Keys(int(Keys::D0) + (sdlKeycode - SDLK_0));
    if (sdlKeycode >= SDLK_F1 && sdlKeycode <= SDLK_F12) return Keys(int(Keys::F1) + (sdlKeycode - SDLK_F1));
    // SDL keeps F13 to F24 in a run apart from F1 to F12, so one range test cannot cover both,
    // although Keys numbers all 24 in a row.
    if (sdlKeycode >= SDLK_F13 && sdlKeycode <= SDLK_F24) return Keys(int(Keys::F13) + (sdlKeycode - SDLK_F13));
    // SDL places keypad 0 after keypad 9, while Keys has NumPad0 before NumPad1, so 0 is left out
    // of this range and sits in the table.
    if (sdlKeycode >= SDLK_KP_1 && sdlKeycode <= SDLK_KP_9) return Keys(int(Keys::NumPad1) + (sdlKeycode - SDLK_KP_1));
    // Both Enter keys share one Keys value, so with both held, releasing either one reports Enter
    // as up.
    static const std::unordered_map<int, Keys> others = {
        {SDLK_BACKSPACE, Keys::Back},         {SDLK_TAB, Keys::Tab},
        {SDLK_RETURN, Keys::Enter},           {SDLK_KP_ENTER, Keys::Enter},
        {SDLK_PAUSE, Keys::Pause},            {SDLK_CAPSLOCK, Keys::CapsLock},
        {SDLK_ESCAPE, Keys::Escape},          {SDLK_SPACE, Keys::Space},
        {SDLK_PAGEUP, Keys::PageUp},          {SDLK_PAGEDOWN, Keys::PageDown},
        {SDLK_END, Keys::End},                {SDLK_HOME, Keys::Home},
        {SDLK_LEFT, Keys::Left},              {SDLK_UP, Keys::Up},
        {SDLK_RIGHT, Keys::Right},            {SDLK_DOWN, Keys::Down},
        {SDLK_SELECT, Keys::Select},          {SDLK_EXECUTE, Keys::Execute},
        {SDLK_PRINTSCREEN, Keys::PrintScreen}, {SDLK_INSERT, Keys::Insert},
        {SDLK_DELETE, Keys::Delete},          {SDLK_HELP, Keys::Help},
        {SDLK_LGUI, Keys::LeftWindows},       {SDLK_RGUI, Keys::RightWindows},
        {SDLK_APPLICATION, Keys::Apps},       {SDLK_SLEEP, Keys::Sleep},
        {SDLK_KP_0, Keys::NumPad0},           {SDLK_KP_MULTIPLY, Keys::Multiply},
        {SDLK_KP_PLUS, Keys::Add},            {SDLK_SEPARATOR, Keys::Separator},
        {SDLK_KP_MINUS, Keys::Subtract},      {SDLK_KP_PERIOD, Keys::Decimal},
        {SDLK_KP_DIVIDE, Keys::Divide},       {SDLK_NUMLOCKCLEAR, Keys::NumLock},
        {SDLK_SCROLLLOCK, Keys::Scroll},      {SDLK_LSHIFT, Keys::LeftShift},
        {SDLK_RSHIFT, Keys::RightShift},      {SDLK_LCTRL, Keys::LeftControl},
        {SDLK_RCTRL, Keys::RightControl},     {SDLK_LALT, Keys::LeftAlt},
        {SDLK_RALT, Keys::RightAlt},          {SDLK_AC_BACK, Keys::BrowserBack},
        {SDLK_AC_FORWARD, Keys::BrowserForward}, {SDLK_AC_REFRESH, Keys::BrowserRefresh},
        {SDLK_AC_STOP, Keys::BrowserStop},    {SDLK_AC_SEARCH, Keys::BrowserSearch},
        {SDLK_AC_BOOKMARKS, Keys::BrowserFavorites}, {SDLK_AC_HOME, Keys::BrowserHome},
        {SDLK_MUTE, Keys::VolumeMute},        {SDLK_VOLUMEDOWN, Keys::VolumeDown},
        {SDLK_VOLUMEUP, Keys::VolumeUp},      {SDLK_AUDIONEXT, Keys::MediaNextTrack},
        {SDLK_AUDIOPREV, Keys::MediaPreviousTrack}, {SDLK_AUDIOSTOP, Keys::MediaStop},
        {SDLK_AUDIOPLAY, Keys::MediaPlayPause}, {SDLK_MAIL, Keys::LaunchMail},
        {SDLK_MEDIASELECT, Keys::SelectMedia}, {SDLK_SEMICOLON, Keys::OemSemicolon},
        {SDLK_EQUALS, Keys::OemPlus},         {SDLK_COMMA, Keys::OemComma},
        {SDLK_MINUS, Keys::OemMinus},         {SDLK_PERIOD, Keys::OemPeriod},
        {SDLK_SLASH, Keys::OemQuestion},      {SDLK_BACKQUOTE, Keys::OemTilde},
        {SDLK_LEFTBRACKET, Keys::OemOpenBrackets}, {SDLK_BACKSLASH, Keys::OemPipe},
        {SDLK_RIGHTBRACKET, Keys::OemCloseBrackets}, {SDLK_QUOTE, Keys::OemQuotes},
        {SDLK_CRSEL, Keys::Crsel},            {SDLK_EXSEL, Keys::Exsel},
        {SDLK_CLEAR, Keys::OemClear},
    };
    const auto found = others.find(sdlKeycode);
    return found == others.end() ? Keys::None : found->second;
}

}  // namespace Corbel::Framework::Input
