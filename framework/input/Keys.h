/*
 * Defines the key codes through one macro list that is expanded twice: here into the enum, and in
 * KeysFromName into the name table. A code is also the key's bit position in KeyboardState, which
 * ties the values to its 256 bits. The two lookup functions bring names and SDL codes into this
 * numbering.
 */
#pragma once
// Key codes (0 to 255), by the names the level editor and the keyboard controls use.
#include <cstdint>
#include <string>

namespace Corbel::Framework::Input {

// Each entry passes a name and a code to the macro given as KEY_. A new entry reaches the enum and
// the name lookup by itself, but KeysFromSdl needs its own mapping. Keep A to Z, D0 to D9, F1 to
// F12, F13 to F24 and NumPad1 to NumPad9 consecutive, because KeysFromSdl adds offsets within
// them. Codes must stay unique, or two keys would share a bit, and below 256, or KeyboardState
// ignores them. Left, 37, is word 1, bit 5.
#define CORBEL_KEYS(KEY_)                                                                                     \
    KEY_(None, 0) KEY_(Back, 8) KEY_(Tab, 9) KEY_(Enter, 13) KEY_(Pause, 19) KEY_(CapsLock, 20)               \
    KEY_(Kana, 21) KEY_(Kanji, 25) KEY_(Escape, 27) KEY_(ImeConvert, 28) KEY_(ImeNoConvert, 29)               \
    KEY_(Space, 32) KEY_(PageUp, 33) KEY_(PageDown, 34) KEY_(End, 35) KEY_(Home, 36) KEY_(Left, 37)           \
    KEY_(Up, 38) KEY_(Right, 39) KEY_(Down, 40) KEY_(Select, 41) KEY_(Print, 42) KEY_(Execute, 43)            \
    KEY_(PrintScreen, 44) KEY_(Insert, 45) KEY_(Delete, 46) KEY_(Help, 47) KEY_(D0, 48) KEY_(D1, 49)          \
    KEY_(D2, 50) KEY_(D3, 51) KEY_(D4, 52) KEY_(D5, 53) KEY_(D6, 54) KEY_(D7, 55) KEY_(D8, 56) KEY_(D9, 57)   \
    KEY_(A, 65) KEY_(B, 66) KEY_(C, 67) KEY_(D, 68) KEY_(E, 69) KEY_(F, 70) KEY_(G, 71) KEY_(H, 72)           \
    KEY_(I, 73) KEY_(J, 74) KEY_(K, 75) KEY_(L, 76) KEY_(M, 77) KEY_(N, 78) KEY_(O, 79) KEY_(P, 80)           \
    KEY_(Q, 81) KEY_(R, 82) KEY_(S, 83) KEY_(T, 84) KEY_(U, 85) KEY_(V, 86) KEY_(W, 87) KEY_(X, 88)           \
    KEY_(Y, 89) KEY_(Z, 90) KEY_(LeftWindows, 91) KEY_(RightWindows, 92) KEY_(Apps, 93) KEY_(Sleep, 95)       \
    KEY_(NumPad0, 96) KEY_(NumPad1, 97) KEY_(NumPad2, 98) KEY_(NumPad3, 99) KEY_(NumPad4, 100)                \
    KEY_(NumPad5, 101) KEY_(NumPad6, 102) KEY_(NumPad7, 103) KEY_(NumPad8, 104) KEY_(NumPad9, 105)            \
    KEY_(Multiply, 106) KEY_(Add, 107) KEY_(Separator, 108) KEY_(Subtract, 109) KEY_(Decimal, 110)            \
    KEY_(Divide, 111) KEY_(F1, 112) KEY_(F2, 113) KEY_(F3, 114) KEY_(F4, 115) KEY_(F5, 116) KEY_(F6, 117)     \
    KEY_(F7, 118) KEY_(F8, 119) KEY_(F9, 120) KEY_(F10, 121) KEY_(F11, 122) KEY_(F12, 123) KEY_(F13, 124)     \
    KEY_(F14, 125) KEY_(F15, 126) KEY_(F16, 127) KEY_(F17, 128) KEY_(F18, 129) KEY_(F19, 130) KEY_(F20, 131)  \
    KEY_(F21, 132) KEY_(F22, 133) KEY_(F23, 134) KEY_(F24, 135) KEY_(NumLock, 144) KEY_(Scroll, 145)          \
    KEY_(LeftShift, 160) KEY_(RightShift, 161) KEY_(LeftControl, 162) KEY_(RightControl, 163)                 \
    KEY_(LeftAlt, 164) KEY_(RightAlt, 165) KEY_(BrowserBack, 166) KEY_(BrowserForward, 167)                   \
    KEY_(BrowserRefresh, 168) KEY_(BrowserStop, 169) KEY_(BrowserSearch, 170) KEY_(BrowserFavorites, 171)     \
    KEY_(BrowserHome, 172) KEY_(VolumeMute, 173) KEY_(VolumeDown, 174) KEY_(VolumeUp, 175)                    \
    KEY_(MediaNextTrack, 176) KEY_(MediaPreviousTrack, 177) KEY_(MediaStop, 178) KEY_(MediaPlayPause, 179)    \
    KEY_(LaunchMail, 180) KEY_(SelectMedia, 181) KEY_(LaunchApplication1, 182) KEY_(LaunchApplication2, 183)  \
    KEY_(OemSemicolon, 186) KEY_(OemPlus, 187) KEY_(OemComma, 188) KEY_(OemMinus, 189) KEY_(OemPeriod, 190)   \
    KEY_(OemQuestion, 191) KEY_(OemTilde, 192) KEY_(ChatPadGreen, 202) KEY_(ChatPadOrange, 203)               \
    KEY_(OemOpenBrackets, 219) KEY_(OemPipe, 220) KEY_(OemCloseBrackets, 221) KEY_(OemQuotes, 222)            \
    KEY_(Oem8, 223) KEY_(OemBackslash, 226) KEY_(ProcessKey, 229) KEY_(OemCopy, 242) KEY_(OemAuto, 243)       \
    KEY_(OemEnlW, 244) KEY_(Attn, 246) KEY_(Crsel, 247) KEY_(Exsel, 248) KEY_(EraseEof, 249) KEY_(Play, 250)  \
    KEY_(Zoom, 251) KEY_(Pa1, 253) KEY_(OemClear, 254)

// The fixed 32-bit type makes a cast from any such integer valid, even one without an enumerator;
// GetPressedKeys relies on this when it turns bit numbers back into Keys.
enum class Keys : std::int32_t {
// Turns KEY_(F12, 123) into "F12 = 123,". This helper is undefined again after use, while
// CORBEL_KEYS stays defined because Keys.cpp expands it too.
#define CORBEL_KEY_MEMBER(name, code) name = code,
    CORBEL_KEYS(CORBEL_KEY_MEMBER)
#undef CORBEL_KEY_MEMBER
};

// The member of that name ("Left", "A", "Space", "F1"); None when there is none.
Keys KeysFromName(const std::string& name);
// The key of an SDL2 key code (SDL_Keycode); None when it has no counterpart.
Keys KeysFromSdl(int sdlKeycode);

}  // namespace Corbel::Framework::Input
