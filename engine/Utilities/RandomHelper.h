#pragma once
// Random values from one generator per thread.
#include <cstdint>

#include "framework/math/Color.h"
#include "framework/math/Vector2.h"

namespace Quenby::Utilities {

class RandomHelper {
public:
    // This thread's generator, seeded from the clock.
    static void Initialize();
    // This thread's generator with a fixed seed, for repeatable runs.
    static void Initialize(uint64_t seed);

    // In [min, max], both ends included; min > max throws ArgumentOutOfRangeException.
    static int Next(int min, int max);
    // In [0, 1).
    static double NextDouble();
    static float NextFloat();
    static float NextFloat(float min, float max);
    static Corbel::Framework::Vector2 NextUnitVector();
    static Corbel::Framework::Vector2 NextVector(int minLength, int maxLength);
    static int NextSign();
    static bool NextBool();
    static Corbel::Framework::Color NextColor();
};

}  // namespace Quenby::Utilities
