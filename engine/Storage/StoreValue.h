#pragma once
// A value kept in the key/value store: one of the kinds the store files can hold.
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>

#include "framework/core/DateTime.h"
#include "framework/core/Exceptions.h"

namespace Quenby::Storage {

// A boxed enumeration value: the enumeration's type name and its underlying 32-bit value.
struct EnumValue {
    std::string TypeName;
    int32_t Value = 0;
    friend bool operator==(const EnumValue&, const EnumValue&) = default;
};

// Kinds in the order of the variant's alternatives. New kinds are appended.
enum class StoreValueKind { Boolean, Int32, Int64, Single, Double, String, DateTime, Enum };

class StoreValue {
public:
    using Variant = std::variant<bool, int32_t, int64_t, float, double, std::string, Corbel::Framework::DateTime, EnumValue>;

    StoreValue() : value_(false) {}
    StoreValue(bool v) : value_(v) {}
    StoreValue(int32_t v) : value_(v) {}
    StoreValue(int64_t v) : value_(v) {}
    StoreValue(float v) : value_(v) {}
    StoreValue(double v) : value_(v) {}
    StoreValue(std::string v) : value_(std::move(v)) {}
    StoreValue(const char* v) : value_(std::string(v)) {}
    StoreValue(Corbel::Framework::DateTime v) : value_(v) {}
    StoreValue(EnumValue v) : value_(std::move(v)) {}

    StoreValueKind Kind() const { return StoreValueKind(value_.index()); }
    const Variant& Raw() const { return value_; }

    template <typename T>
    bool Is() const { return std::holds_alternative<T>(value_); }

    // The value as T; another kind throws InvalidCastException.
    template <typename T>
    const T& As() const {
        if (const T* p = std::get_if<T>(&value_)) return *p;
        throw Corbel::Framework::InvalidCastException();
    }

    // Equality of boxed values: the same kind and an equal value. NaN equals NaN,
    // date-times compare by ticks only.
    friend bool operator==(const StoreValue& a, const StoreValue& b) {
        if (a.value_.index() != b.value_.index()) return false;
        return std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                const T& y = std::get<T>(b.value_);
                if constexpr (std::is_floating_point_v<T>) return x == y || (std::isnan(x) && std::isnan(y));
                else return x == y;
            },
            a.value_);
    }

private:
    Variant value_;
};

}  // namespace Quenby::Storage
