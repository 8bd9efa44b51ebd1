/*
 * Groups two values of independent types in public fields; both are value-initialized by default,
 * so an int starts at 0.
 */
#pragma once

#include <utility>

namespace Quenby::Utilities::Data {

// Two values carried together.
template <typename TFirst, typename TSecond>
struct Pair {
    TFirst First{};
    TSecond Second{};

    Pair() = default;
    Pair(TFirst first, TSecond second) : First(std::move(first)), Second(std::move(second)) {}
};

}  // namespace Quenby::Utilities::Data
