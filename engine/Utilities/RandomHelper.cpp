/*
 * Draws random numbers, vectors, signs and colours from a generator that belongs to the calling
 * thread. Integers, floats and the derived values go through NextDouble, which takes one generator
 * step per call, so after a seeded Initialize the same calls in the same order repeat the same
 * values. Adding, dropping or reordering a draw shifts the results that follow on that thread.
 */
#include "engine/Utilities/RandomHelper.h"

#include <chrono>
#include <memory>
#include <random>

#include "engine/Utilities/MathUtil.h"
#include "framework/core/Exceptions.h"

namespace Quenby::Utilities {
namespace {

thread_local std::unique_ptr<std::mt19937_64> t_generator;

uint64_t ClockSeed() {
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
}

// A thread that never called Initialize gets a clock-seeded generator on first use.
std::mt19937_64& Generator() {
    if (!t_generator) t_generator = std::make_unique<std::mt19937_64>(ClockSeed());
    return *t_generator;
}

}  // namespace

// Replaces the calling thread's generator and leaves other threads' sequences alone.
void RandomHelper::Initialize() { t_generator = std::make_unique<std::mt19937_64>(ClockSeed()); }

void RandomHelper::Initialize(uint64_t seed) { t_generator = std::make_unique<std::mt19937_64>(seed); }

// The top 53 bits fill a double's precision exactly; the largest result is 1 - 2^-53, so 1 is not
// reached.
double RandomHelper::NextDouble() { return double(Generator()() >> 11) * 0x1.0p-53; }

int RandomHelper::Next(int min, int max) {
    if (min > max) throw Corbel::Framework::ArgumentOutOfRangeException("min", "'min' cannot be greater than 'max'.");
    // Needs 64 bits, since the full int range holds 2^32 values. For 1 to 6 the range is 6, and a
    // draw of 0.5 gives 1 + 3 = 4.
    int64_t range = int64_t(max) - int64_t(min) + 1;
    return int(int64_t(min) + int64_t(NextDouble() * double(range)));
}

float RandomHelper::NextFloat() { return float(NextDouble()); }

float RandomHelper::NextFloat(float min, float max) {
    return float(double(min) + NextDouble() * (double(max) - double(min)));
}

Corbel::Framework::Vector2 RandomHelper::NextUnitVector() {
    return MathUtil::VectorFromAngle(float(double(NextFloat()) * double(6.2831855f)));
}

Corbel::Framework::Vector2 RandomHelper::NextVector(int minLength, int maxLength) {
    int length = Next(minLength, maxLength);
    return Corbel::Framework::Vector2::Multiply(NextUnitVector(), float(length));
}

int RandomHelper::NextSign() { return Next(0, 1) == 1 ? -1 : 1; }

bool RandomHelper::NextBool() { return Next(0, 1) == 0; }

Corbel::Framework::Color RandomHelper::NextColor() {
    // Separate statements fix the order of the draws; as constructor arguments their order would
    // be unspecified and a seed might not repeat.
    int r = Next(0, 255);
    int g = Next(0, 255);
    int b = Next(0, 255);
    return Corbel::Framework::Color(r, g, b);
}

}  // namespace Quenby::Utilities
