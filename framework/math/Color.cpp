/*
 * Holds the colour arithmetic that works in floating point. Lerp wraps out-of-range channels
 * through WrappedChannel, while the other operations clamp them through PackFloats and
 * FloatChannel.
 */
#include "framework/math/Color.h"

#include <cmath>

namespace Corbel::Framework {

namespace {

// f * 255 rounded to float, clamped to 0..255, rounded half to even. NaN gives 0.
uint32_t FloatChannel(float f) {
    double t = float(f * 255.0f);
    // Written as a negation so that NaN, which fails every comparison, also lands here.
    if (!(t > 0.0)) return 0;
    if (t > 255.0) t = 255.0;
    return uint32_t(std::nearbyint(t));
}

// The low byte of v truncated towards zero, for any float (infinities and NaN give 0).
uint32_t WrappedChannel(float v) {
    if (!std::isfinite(v)) return 0;
    // fmod comes before the cast because a huge float does not fit int32_t. It keeps the sign, and
    // the mask then wraps it: -3.7 gives -3, then 253.
    double wrapped = std::fmod(std::trunc(double(v)), 256.0);
    return uint32_t(int32_t(wrapped)) & 255u;
}

}  // namespace

uint32_t Color::PackFloats(float r, float g, float b, float a) {
    return FloatChannel(r) | FloatChannel(g) << 8 | FloatChannel(b) << 16 | FloatChannel(a) << 24;
}

Color Color::Lerp(Color a, Color b, float amount) {
    auto channel = [amount](uint8_t ca, uint8_t cb) {
        // From 100 to 200 with amount 2 gives 300, which wraps to 44.
        return WrappedChannel(float(double(ca) + (double(cb) - double(ca)) * double(amount)));
    };
    Color c;
    c.PackedValue = channel(a.GetR(), b.GetR()) | channel(a.GetG(), b.GetG()) << 8 |
                    channel(a.GetB(), b.GetB()) << 16 | channel(a.GetA(), b.GetA()) << 24;
    return c;
}

Color Color::FromNonPremultiplied(int r, int g, int b, int a) {
    // With r 200 and a 128, 200 / 255 * 0.502 * 255 is about 100.4, stored as 100.
    double alpha = double(a) / 255.0;
    Color c;
    c.PackedValue = PackFloats(float(double(r) / 255.0 * alpha), float(double(g) / 255.0 * alpha),
                               float(double(b) / 255.0 * alpha), float(a) / 255.0f);
    return c;
}

Color Color::FromNonPremultiplied(Vector4 v) {
    Color c;
    // W is not clamped before it multiplies, so a W of 2 doubles the colour channels first.
    c.PackedValue = PackFloats(v.X * v.W, v.Y * v.W, v.Z * v.W, v.W);
    return c;
}

Color Color::Multiply(Color value, float scale) {
    // 255 at scale 0.5 becomes 127.5, which rounds to 128.
    auto scaled = [scale](uint8_t channel) { return float(double(channel) / 255.0 * double(scale)); };
    Color c;
    c.PackedValue = PackFloats(scaled(value.GetR()), scaled(value.GetG()), scaled(value.GetB()), scaled(value.GetA()));
    return c;
}

std::string Color::ToString() const {
    return "{R:" + std::to_string(GetR()) + " G:" + std::to_string(GetG()) + " B:" + std::to_string(GetB()) +
           " A:" + std::to_string(GetA()) + "}";
}

}  // namespace Corbel::Framework
