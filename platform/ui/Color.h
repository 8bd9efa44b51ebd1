/*
 * Holds a plain colour value with factories for common colours, and compares two colours channel
 * by channel for exact equality.
 */
#pragma once
// Colours of the view tree: straight (not premultiplied) RGBA components from 0 to 1.
#include <algorithm>

namespace Platform::UI {

struct Color {
    float R = 0, G = 0, B = 0, A = 0;
    friend bool operator==(const Color&, const Color&) = default;

    static Color FromRGBA(float r, float g, float b, float a) { return {r, g, b, a}; }
    static Color FromWhite(float white, float a) { return {white, white, white, a}; }
    static Color Clear() { return {0, 0, 0, 0}; }
    static Color Black() { return {0, 0, 0, 1}; }
    static Color White() { return {1, 1, 1, 1}; }
    static Color Red() { return {1, 0, 0, 1}; }
    static Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static Color DarkGray() { return {1.0f / 3, 1.0f / 3, 1.0f / 3, 1}; }
    static Color LightGray() { return {2.0f / 3, 2.0f / 3, 2.0f / 3, 1}; }

    // Returns a copy and limits only the new alpha, so 1.5 becomes 1. FromRGBA and FromWhite store
    // their arguments as given.
    Color WithAlpha(float a) const { return {R, G, B, std::clamp(a, 0.0f, 1.0f)}; }
};

}  // namespace Platform::UI
