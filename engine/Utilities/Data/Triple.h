/*
 * Groups three values of independent types in public fields; a default-made one holds
 * value-initialized members, such as 0 or a null pointer.
 */
#pragma once

#include <utility>

namespace Quenby::Utilities::Data {

// Three values carried together.
template <typename TFirst, typename TSecond, typename TThird>
struct Triple {
    TFirst First{};
    TSecond Second{};
    TThird Third{};

    Triple() = default;
    Triple(TFirst first, TSecond second, TThird third)
        : First(std::move(first)), Second(std::move(second)), Third(std::move(third)) {}
};

}  // namespace Quenby::Utilities::Data
