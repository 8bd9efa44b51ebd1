/*
 * A value type whose whole state is one 32-bit word: the constructors pack channels into it, the
 * getters shift a byte out and the channel setters replace one byte. Integer and float input go
 * through two separate packing routines, Pack and PackFloats, which treat out-of-range values
 * differently. Equality and the hash work on the word itself, so alpha counts in both. The named
 * colours are declared inside the struct and defined below it, as compile-time constants built by
 * the integer path.
 */
#pragma once
// 32-bit packed colour: R in bits 0-7, G 8-15, B 16-23, A 24-31 (bytes R, G, B, A in memory).
// Integer channels keep their low 8 bits; float channels are scaled by 255, clamped and rounded half to even.
#include <any>
#include <cstdint>
#include <string>

#include "framework/math/Vector3.h"
#include "framework/math/Vector4.h"

namespace Corbel::Framework {

struct Color {
    // Leaves the word at 0, so a default colour equals Transparent, not Black, whose alpha is 255.
    constexpr Color() = default;
    // Explicit, so that a plain number does not silently turn into a colour. The word is taken as
    // it is, with alpha in the top byte: 0xFF0000FF is opaque red, and 0x000000FF is the same red
    // with alpha 0.
    constexpr explicit Color(uint32_t packedValue) : PackedValue(packedValue) {}
    // The argument types choose the scale: Color(1, 1, 1) is almost black, while Color(1.0f, 1.0f,
    // 1.0f) is white. Mixing int and float arguments, or passing doubles, is ambiguous between the
    // two forms and does not compile.
    constexpr Color(int r, int g, int b) : PackedValue(Pack(r, g, b, 255)) {}
    constexpr Color(int r, int g, int b, int a) : PackedValue(Pack(r, g, b, a)) {}
    // Not constexpr, unlike the integer forms, because PackFloats is defined in the source file
    // and rounds at run time. An omitted alpha is passed as 1.0f, which packs to 255.
    Color(float r, float g, float b) : PackedValue(PackFloats(r, g, b, 1.0f)) {}
    Color(float r, float g, float b, float a) : PackedValue(PackFloats(r, g, b, a)) {}
    explicit Color(Vector3 color) : PackedValue(PackFloats(color.X, color.Y, color.Z, 1.0f)) {}
    explicit Color(Vector4 color) : PackedValue(PackFloats(color.X, color.Y, color.Z, color.W)) {}

    constexpr uint32_t GetPackedValue() const { return PackedValue; }
    constexpr void SetPackedValue(uint32_t value) { PackedValue = value; }
    // The cast to uint8_t drops the upper 24 bits, so no mask is needed here or in the getters
    // below.
    constexpr uint8_t GetR() const { return uint8_t(PackedValue); }
    constexpr void SetR(uint8_t value) { SetByte(0, value); }
    constexpr uint8_t GetG() const { return uint8_t(PackedValue >> 8); }
    constexpr void SetG(uint8_t value) { SetByte(8, value); }
    constexpr uint8_t GetB() const { return uint8_t(PackedValue >> 16); }
    constexpr void SetB(uint8_t value) { SetByte(16, value); }
    constexpr uint8_t GetA() const { return uint8_t(PackedValue >> 24); }
    constexpr void SetA(uint8_t value) { SetByte(24, value); }

    // Drops alpha without dividing by it, so a premultiplied colour stays premultiplied. Passing
    // the result back to the Vector3 constructor gives the same R, G and B, but alpha becomes 255.
    constexpr Vector3 ToVector3() const { return {GetR() / 255.0f, GetG() / 255.0f, GetB() / 255.0f}; }
    // Dividing by 255 mirrors the scaling in the float constructors, so packing the result again
    // restores every channel: 128 becomes about 0.50196, which times 255 rounds back to 128.
    constexpr Vector4 ToVector4() const {
        return {GetR() / 255.0f, GetG() / 255.0f, GetB() / 255.0f, GetA() / 255.0f};
    }

    // Two colours with alpha 0 but different R, G or B are not equal, even though both are fully
    // transparent.
    constexpr bool Equals(const Color& other) const { return PackedValue == other.PackedValue; }
    bool Equals(const std::any& obj) const {
        // The pointer form of any_cast gives null instead of throwing when obj is empty or holds
        // another type, so both cases compare unequal. The stored type must be exactly Color; a
        // packed uint32_t does not match.
        const Color* c = std::any_cast<Color>(&obj);
        return c && Equals(*c);
    }
    // Distinct colours have distinct hashes, because the word is only reinterpreted as signed. Any
    // colour with alpha of 128 or more gives a negative number: White, 0xFFFFFFFF, hashes to -1.
    constexpr int32_t GetHashCode() const { return int32_t(PackedValue); }
    // "{R:255 G:128 B:0 A:255}"
    std::string ToString() const;

    // Per channel a + (b - a) * amount, truncated; values outside 0..255 wrap modulo 256.
    static Color Lerp(Color a, Color b, float amount);
    // Multiplies R, G and B by a / 255 and keeps a as alpha. With a at 0 the result equals
    // Transparent whatever the colour was. Out-of-range channels clamp here, whereas the integer
    // constructor wraps them: r 300 with a 255 gives 255, not 44.
    static Color FromNonPremultiplied(int r, int g, int b, int a);
    // Takes channels on a 0 to 1 scale: (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5), stored as
    // 128, 64, 0, 128.
    static Color FromNonPremultiplied(Vector4 vector);
    // Scales every channel, alpha included; clamps at 255, never wraps.
    static Color Multiply(Color value, float scale);

    // The colour stands on the left. Since alpha is scaled too, this fades a premultiplied colour
    // evenly; a negative scale gives 0 in every channel.
    friend Color operator*(Color value, float scale) { return Multiply(value, scale); }
    friend constexpr bool operator==(Color a, Color b) { return a.Equals(b); }
    friend constexpr bool operator!=(Color a, Color b) { return !a.Equals(b); }

    // Only declared here, since Color is still incomplete inside its own body and cannot yet have
    // constexpr objects of its own type. A new colour needs both a line in this list and a
    // definition after the struct.
    static const Color Transparent;
    static const Color AliceBlue;
    static const Color AntiqueWhite;
    static const Color Aqua;
    static const Color Aquamarine;
    static const Color Azure;
    static const Color Beige;
    static const Color Bisque;
    static const Color Black;
    static const Color BlanchedAlmond;
    static const Color Blue;
    static const Color BlueViolet;
    static const Color Brown;
    static const Color BurlyWood;
    static const Color CadetBlue;
    static const Color Chartreuse;
    static const Color Chocolate;
    static const Color Coral;
    static const Color CornflowerBlue;
    static const Color Cornsilk;
    static const Color Crimson;
    static const Color Cyan;
    static const Color DarkBlue;
    static const Color DarkCyan;
    static const Color DarkGoldenrod;
    static const Color DarkGray;
    static const Color DarkGreen;
    static const Color DarkKhaki;
    static const Color DarkMagenta;
    static const Color DarkOliveGreen;
    static const Color DarkOrange;
    static const Color DarkOrchid;
    static const Color DarkRed;
    static const Color DarkSalmon;
    static const Color DarkSeaGreen;
    static const Color DarkSlateBlue;
    static const Color DarkSlateGray;
    static const Color DarkTurquoise;
    static const Color DarkViolet;
    static const Color DeepPink;
    static const Color DeepSkyBlue;
    static const Color DimGray;
    static const Color DodgerBlue;
    static const Color Firebrick;
    static const Color FloralWhite;
    static const Color ForestGreen;
    static const Color Fuchsia;
    static const Color Gainsboro;
    static const Color GhostWhite;
    static const Color Gold;
    static const Color Goldenrod;
    static const Color Gray;
    static const Color Green;
    static const Color GreenYellow;
    static const Color Honeydew;
    static const Color HotPink;
    static const Color IndianRed;
    static const Color Indigo;
    static const Color Ivory;
    static const Color Khaki;
    static const Color Lavender;
    static const Color LavenderBlush;
    static const Color LawnGreen;
    static const Color LemonChiffon;
    static const Color LightBlue;
    static const Color LightCoral;
    static const Color LightCyan;
    static const Color LightGoldenrodYellow;
    static const Color LightGreen;
    static const Color LightGray;
    static const Color LightPink;
    static const Color LightSalmon;
    static const Color LightSeaGreen;
    static const Color LightSkyBlue;
    static const Color LightSlateGray;
    static const Color LightSteelBlue;
    static const Color LightYellow;
    static const Color Lime;
    static const Color LimeGreen;
    static const Color Linen;
    static const Color Magenta;
    static const Color Maroon;
    static const Color MediumAquamarine;
    static const Color MediumBlue;
    static const Color MediumOrchid;
    static const Color MediumPurple;
    static const Color MediumSeaGreen;
    static const Color MediumSlateBlue;
    static const Color MediumSpringGreen;
    static const Color MediumTurquoise;
    static const Color MediumVioletRed;
    static const Color MidnightBlue;
    static const Color MintCream;
    static const Color MistyRose;
    static const Color Moccasin;
    static const Color NavajoWhite;
    static const Color Navy;
    static const Color OldLace;
    static const Color Olive;
    static const Color OliveDrab;
    static const Color Orange;
    static const Color OrangeRed;
    static const Color Orchid;
    static const Color PaleGoldenrod;
    static const Color PaleGreen;
    static const Color PaleTurquoise;
    static const Color PaleVioletRed;
    static const Color PapayaWhip;
    static const Color PeachPuff;
    static const Color Peru;
    static const Color Pink;
    static const Color Plum;
    static const Color PowderBlue;
    static const Color Purple;
    static const Color Red;
    static const Color RosyBrown;
    static const Color RoyalBlue;
    static const Color SaddleBrown;
    static const Color Salmon;
    static const Color SandyBrown;
    static const Color SeaGreen;
    static const Color SeaShell;
    static const Color Sienna;
    static const Color Silver;
    static const Color SkyBlue;
    static const Color SlateBlue;
    static const Color SlateGray;
    static const Color Snow;
    static const Color SpringGreen;
    static const Color SteelBlue;
    static const Color Tan;
    static const Color Teal;
    static const Color Thistle;
    static const Color Tomato;
    static const Color Turquoise;
    static const Color Violet;
    static const Color Wheat;
    static const Color White;
    static const Color WhiteSmoke;
    static const Color Yellow;
    static const Color YellowGreen;

private:
    // Private, so outside code goes through SetPackedValue or the channel setters. Any 32-bit
    // value is a valid colour, so no setter has to check its input.
    uint32_t PackedValue = 0;

    // Converting to unsigned first makes negative input well defined: -1 becomes 255 and 300
    // becomes 44. The mask also keeps an oversized channel from spilling into its neighbour.
    // Pack(300, -1, 0, 255) gives 0xFF00FF2C.
    static constexpr uint32_t Pack(int r, int g, int b, int a) {
        return (uint32_t(r) & 255u) | (uint32_t(g) & 255u) << 8 | (uint32_t(b) & 255u) << 16 | (uint32_t(a) & 255u) << 24;
    }
    // Each channel is already limited to 0..255 before it is shifted, so this needs no mask.
    static uint32_t PackFloats(float r, float g, float b, float a);
    // shift must be 0, 8, 16 or 24. The old byte is cleared before the new one is merged, as OR
    // alone could not turn bits off: setting G to 0x80 in 0xFF00FF00 keeps 0xFF000000 and gives
    // 0xFF008000.
    constexpr void SetByte(int shift, uint8_t value) {
        PackedValue = (PackedValue & ~(255u << shift)) | uint32_t(value) << shift;
    }
};

// The unsigned literal selects the packed-word constructor, so all four channels are 0, alpha
// included. The definitions after it use the three-integer form and are therefore opaque. inline
// lets several source files include them, and constexpr means they are ready before any run-time
// initialiser reads them.
inline constexpr Color Color::Transparent{0u};
inline constexpr Color Color::AliceBlue{240, 248, 255};
inline constexpr Color Color::AntiqueWhite{250, 235, 215};
// Same value as Cyan, so the two compare equal and print the same text.
inline constexpr Color Color::Aqua{0, 255, 255};
inline constexpr Color Color::Aquamarine{127, 255, 212};
inline constexpr Color Color::Azure{240, 255, 255};
inline constexpr Color Color::Beige{245, 245, 220};
inline constexpr Color Color::Bisque{255, 228, 196};
// Packs to 0xFF000000, which differs from Transparent only in alpha.
inline constexpr Color Color::Black{0, 0, 0};
inline constexpr Color Color::BlanchedAlmond{255, 235, 205};
// Blue sits in the third byte, so this packs to 0xFFFF0000; read as a number, the word has its
// channels in the reverse of R, G, B order.
inline constexpr Color Color::Blue{0, 0, 255};
inline constexpr Color Color::BlueViolet{138, 43, 226};
inline constexpr Color Color::Brown{165, 42, 42};
inline constexpr Color Color::BurlyWood{222, 184, 135};
inline constexpr Color Color::CadetBlue{95, 158, 160};
inline constexpr Color Color::Chartreuse{127, 255, 0};
inline constexpr Color Color::Chocolate{210, 105, 30};
inline constexpr Color Color::Coral{255, 127, 80};
// Packs to 0xFFED9564: 237 is 0xED, 149 is 0x95 and 100 is 0x64.
inline constexpr Color Color::CornflowerBlue{100, 149, 237};
inline constexpr Color Color::Cornsilk{255, 248, 220};
inline constexpr Color Color::Crimson{220, 20, 60};
inline constexpr Color Color::Cyan{0, 255, 255};
inline constexpr Color Color::DarkBlue{0, 0, 139};
inline constexpr Color Color::DarkCyan{0, 139, 139};
inline constexpr Color Color::DarkGoldenrod{184, 134, 11};
// Lighter than Gray, which is 128 per channel, despite the name. From dark to light the
// equal-channel greys run DimGray, Gray, DarkGray, Silver, LightGray, Gainsboro, WhiteSmoke.
inline constexpr Color Color::DarkGray{169, 169, 169};
inline constexpr Color Color::DarkGreen{0, 100, 0};
inline constexpr Color Color::DarkKhaki{189, 183, 107};
inline constexpr Color Color::DarkMagenta{139, 0, 139};
inline constexpr Color Color::DarkOliveGreen{85, 107, 47};
inline constexpr Color Color::DarkOrange{255, 140, 0};
inline constexpr Color Color::DarkOrchid{153, 50, 204};
inline constexpr Color Color::DarkRed{139, 0, 0};
inline constexpr Color Color::DarkSalmon{233, 150, 122};
inline constexpr Color Color::DarkSeaGreen{143, 188, 139};
inline constexpr Color Color::DarkSlateBlue{72, 61, 139};
inline constexpr Color Color::DarkSlateGray{47, 79, 79};
inline constexpr Color Color::DarkTurquoise{0, 206, 209};
inline constexpr Color Color::DarkViolet{148, 0, 211};
inline constexpr Color Color::DeepPink{255, 20, 147};
inline constexpr Color Color::DeepSkyBlue{0, 191, 255};
inline constexpr Color Color::DimGray{105, 105, 105};
inline constexpr Color Color::DodgerBlue{30, 144, 255};
inline constexpr Color Color::Firebrick{178, 34, 34};
inline constexpr Color Color::FloralWhite{255, 250, 240};
inline constexpr Color Color::ForestGreen{34, 139, 34};
// Same value as Magenta.
inline constexpr Color Color::Fuchsia{255, 0, 255};
inline constexpr Color Color::Gainsboro{220, 220, 220};
inline constexpr Color Color::GhostWhite{248, 248, 255};
inline constexpr Color Color::Gold{255, 215, 0};
inline constexpr Color Color::Goldenrod{218, 165, 32};
// Lerp from Black to White at 0.5 does not give this colour: 127.5 is truncated to 127, one less
// per channel.
inline constexpr Color Color::Gray{128, 128, 128};
// Half-strength green; the full 255 is Lime.
inline constexpr Color Color::Green{0, 128, 0};
inline constexpr Color Color::GreenYellow{173, 255, 47};
inline constexpr Color Color::Honeydew{240, 255, 240};
inline constexpr Color Color::HotPink{255, 105, 180};
inline constexpr Color Color::IndianRed{205, 92, 92};
inline constexpr Color Color::Indigo{75, 0, 130};
inline constexpr Color Color::Ivory{255, 255, 240};
inline constexpr Color Color::Khaki{240, 230, 140};
inline constexpr Color Color::Lavender{230, 230, 250};
inline constexpr Color Color::LavenderBlush{255, 240, 245};
inline constexpr Color Color::LawnGreen{124, 252, 0};
inline constexpr Color Color::LemonChiffon{255, 250, 205};
inline constexpr Color Color::LightBlue{173, 216, 230};
inline constexpr Color Color::LightCoral{240, 128, 128};
inline constexpr Color Color::LightCyan{224, 255, 255};
inline constexpr Color Color::LightGoldenrodYellow{250, 250, 210};
inline constexpr Color Color::LightGreen{144, 238, 144};
inline constexpr Color Color::LightGray{211, 211, 211};
inline constexpr Color Color::LightPink{255, 182, 193};
inline constexpr Color Color::LightSalmon{255, 160, 122};
inline constexpr Color Color::LightSeaGreen{32, 178, 170};
inline constexpr Color Color::LightSkyBlue{135, 206, 250};
inline constexpr Color Color::LightSlateGray{119, 136, 153};
inline constexpr Color Color::LightSteelBlue{176, 196, 222};
inline constexpr Color Color::LightYellow{255, 255, 224};
inline constexpr Color Color::Lime{0, 255, 0};
inline constexpr Color Color::LimeGreen{50, 205, 50};
inline constexpr Color Color::Linen{250, 240, 230};
inline constexpr Color Color::Magenta{255, 0, 255};
// Darker than DarkRed, whose R is 139. Red * 0.5f also has an R of 128 but an alpha of 128 as
// well, so it is not equal to this.
inline constexpr Color Color::Maroon{128, 0, 0};
inline constexpr Color Color::MediumAquamarine{102, 205, 170};
inline constexpr Color Color::MediumBlue{0, 0, 205};
inline constexpr Color Color::MediumOrchid{186, 85, 211};
inline constexpr Color Color::MediumPurple{147, 112, 219};
inline constexpr Color Color::MediumSeaGreen{60, 179, 113};
inline constexpr Color Color::MediumSlateBlue{123, 104, 238};
inline constexpr Color Color::MediumSpringGreen{0, 250, 154};
inline constexpr Color Color::MediumTurquoise{72, 209, 204};
inline constexpr Color Color::MediumVioletRed{199, 21, 133};
inline constexpr Color Color::MidnightBlue{25, 25, 112};
inline constexpr Color Color::MintCream{245, 255, 250};
inline constexpr Color Color::MistyRose{255, 228, 225};
inline constexpr Color Color::Moccasin{255, 228, 181};
inline constexpr Color Color::NavajoWhite{255, 222, 173};
// Darker than DarkBlue, whose B is 139.
inline constexpr Color Color::Navy{0, 0, 128};
inline constexpr Color Color::OldLace{253, 245, 230};
inline constexpr Color Color::Olive{128, 128, 0};
inline constexpr Color Color::OliveDrab{107, 142, 35};
inline constexpr Color Color::Orange{255, 165, 0};
inline constexpr Color Color::OrangeRed{255, 69, 0};
inline constexpr Color Color::Orchid{218, 112, 214};
inline constexpr Color Color::PaleGoldenrod{238, 232, 170};
inline constexpr Color Color::PaleGreen{152, 251, 152};
inline constexpr Color Color::PaleTurquoise{175, 238, 238};
inline constexpr Color Color::PaleVioletRed{219, 112, 147};
inline constexpr Color Color::PapayaWhip{255, 239, 213};
inline constexpr Color Color::PeachPuff{255, 218, 185};
inline constexpr Color Color::Peru{205, 133, 63};
inline constexpr Color Color::Pink{255, 192, 203};
inline constexpr Color Color::Plum{221, 160, 221};
inline constexpr Color Color::PowderBlue{176, 224, 230};
// Darker than DarkMagenta, which has 139 in the same two channels.
inline constexpr Color Color::Purple{128, 0, 128};
inline constexpr Color Color::Red{255, 0, 0};
inline constexpr Color Color::RosyBrown{188, 143, 143};
inline constexpr Color Color::RoyalBlue{65, 105, 225};
inline constexpr Color Color::SaddleBrown{139, 69, 19};
inline constexpr Color Color::Salmon{250, 128, 114};
inline constexpr Color Color::SandyBrown{244, 164, 96};
inline constexpr Color Color::SeaGreen{46, 139, 87};
inline constexpr Color Color::SeaShell{255, 245, 238};
inline constexpr Color Color::Sienna{160, 82, 45};
inline constexpr Color Color::Silver{192, 192, 192};
inline constexpr Color Color::SkyBlue{135, 206, 235};
inline constexpr Color Color::SlateBlue{106, 90, 205};
inline constexpr Color Color::SlateGray{112, 128, 144};
inline constexpr Color Color::Snow{255, 250, 250};
inline constexpr Color Color::SpringGreen{0, 255, 127};
inline constexpr Color Color::SteelBlue{70, 130, 180};
inline constexpr Color Color::Tan{210, 180, 140};
inline constexpr Color Color::Teal{0, 128, 128};
inline constexpr Color Color::Thistle{216, 191, 216};
inline constexpr Color Color::Tomato{255, 99, 71};
inline constexpr Color Color::Turquoise{64, 224, 208};
inline constexpr Color Color::Violet{238, 130, 238};
inline constexpr Color Color::Wheat{245, 222, 179};
// Every bit of the word is set. Multiplying it by a scale between 0 and 1 gives four equal
// channels, for example 64 each at 0.25.
inline constexpr Color Color::White{255, 255, 255};
inline constexpr Color Color::WhiteSmoke{245, 245, 245};
inline constexpr Color Color::Yellow{255, 255, 0};
inline constexpr Color Color::YellowGreen{154, 205, 50};

// Keeps an array of Color as tight as an array of 32-bit pixels; adding a field or a virtual
// method would stop the build here.
static_assert(sizeof(Color) == 4);

}  // namespace Corbel::Framework
