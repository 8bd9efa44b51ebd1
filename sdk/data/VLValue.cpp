#include "sdk/data/VLValue.h"

#include <cmath>

std::optional<double> VLValue::doubleValue() const {
    if (auto i = get<int32_t>()) return double(*i);
    if (auto d = get<double>()) return *d;
    if (auto b = get<bool>()) return *b ? 1.0 : 0.0;
    return std::nullopt;
}

std::optional<int32_t> VLValue::intValue() const {
    if (auto i = get<int32_t>()) return *i;
    if (auto b = get<bool>()) return *b ? 1 : 0;
    if (auto d = get<double>()) {
        if (!std::isfinite(*d) || *d >= 2147483648.0 || *d <= -2147483649.0) return std::nullopt;
        return int32_t(std::trunc(*d));
    }
    return std::nullopt;
}

std::optional<bool> VLValue::boolValue() const {
    if (auto b = get<bool>()) return *b;
    if (auto i = get<int32_t>()) return *i != 0;
    if (auto d = get<double>()) return *d != 0;
    return std::nullopt;
}
