/*
 * Reads a value of any numeric kind as the number or bool asked for, and measures or trims how
 * deeply containers nest. Both tree walks recurse with a limit that falls by one per level, which
 * bounds their depth.
 */
#include "sdk/data/VLValue.h"

#include <algorithm>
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
        // The bounds are those of the truncated result: -2147483648.5 passes and becomes
        // -2147483648, while 2147483648.0 is refused.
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

int VLValue::nesting(int limit) const {
    int deepest = 0;
    auto visit = [&](const VLValue& e) {
        if (deepest > limit) return;
        // At limit 0 an element counts as 1 without being entered, so five levels under limit 2
        // answer 3.
        deepest = std::max(deepest, limit > 0 ? 1 + e.nesting(limit - 1) : 1);
    };
    if (auto a = get<Array>())
        for (const VLValue& e : *a) visit(e);
    if (auto d = get<Dictionary>())
        for (const auto& [k, e] : *d) visit(e);
    return deepest;
}

size_t VLValue::cutBelow(int levels) {
    auto* a = get<Array>();
    auto* d = get<Dictionary>();
    if ((!a || a->empty()) && (!d || d->empty())) return 0;
    if (levels <= 0) {
        // This assignment destroys the container that a or d points to, so neither may be used
        // afterwards.
        v_ = Null{};
        return 1;
    }
    size_t cut = 0;
    if (a)
        for (VLValue& e : *a) cut += e.cutBelow(levels - 1);
    if (d)
        for (auto& [k, e] : *d) cut += e.cutBelow(levels - 1);
    return cut;
}
