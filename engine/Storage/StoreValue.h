#pragma once
// A value kept in the key/value store: one of the kinds the store files can hold.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "framework/core/DateTime.h"
#include "framework/core/Exceptions.h"

namespace Quenby::Storage {

// A boxed enumeration value: the enumeration's type name and its underlying 32-bit value.
// Library is the full name of the library the type belongs to when a file named one other than the
// game's own (empty: the game's library, whatever version, culture or key a file gave it). It is kept
// so the value is written back as it was read, and takes no part in equality.
struct EnumValue {
    EnumValue() = default;
    EnumValue(std::string typeName, int32_t value, std::string library = {})
        : TypeName(std::move(typeName)), Value(value), Library(std::move(library)) {}

    std::string TypeName;
    int32_t Value = 0;
    std::string Library;
    friend bool operator==(const EnumValue& a, const EnumValue& b) {
        return a.TypeName == b.TypeName && a.Value == b.Value;
    }
};

// A first-in first-out queue of key/value pairs, as the platform's generic queue of key/value pairs
// holds them: Items.front() is the next to leave.
template <typename K, typename V>
struct PairQueue {
    using Pair = std::pair<K, V>;
    std::vector<Pair> Items;

    void Enqueue(K key, V value) { Items.emplace_back(std::move(key), std::move(value)); }
    // Removes and returns the oldest pair; an empty queue throws InvalidOperationException.
    Pair Dequeue() {
        if (Items.empty()) throw Corbel::Framework::InvalidOperationException("Queue empty.");
        Pair p = std::move(Items.front());
        Items.erase(Items.begin());
        return p;
    }
    size_t Count() const { return Items.size(); }

    // Pairs compare member by member; a NaN float equals a NaN float, as single values do.
    friend bool operator==(const PairQueue& a, const PairQueue& b) {
        if (a.Items.size() != b.Items.size()) return false;
        auto same = [](const auto& x, const auto& y) {
            if constexpr (std::is_floating_point_v<std::decay_t<decltype(x)>>)
                return x == y || (std::isnan(x) && std::isnan(y));
            else
                return x == y;
        };
        for (size_t i = 0; i < a.Items.size(); ++i)
            if (!same(a.Items[i].first, b.Items[i].first) || !same(a.Items[i].second, b.Items[i].second)) return false;
        return true;
    }
};

// The two queues the game service code keeps: pending scores (value, leaderboard) and pending
// achievement progress (achievement, percent).
using Int64StringQueue = PairQueue<int64_t, std::string>;
using StringSingleQueue = PairQueue<std::string, float>;

// Kinds in the order of the variant's alternatives. New kinds are appended.
enum class StoreValueKind { Boolean, Int32, Int64, Single, Double, String, DateTime, Enum, Null, Int64StringQueue, StringSingleQueue };

class StoreValue {
public:
    using Variant = std::variant<bool, int32_t, int64_t, float, double, std::string, Corbel::Framework::DateTime, EnumValue,
                                 std::nullptr_t, Int64StringQueue, StringSingleQueue>;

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
    // The null value: a list slot that holds no object.
    StoreValue(std::nullptr_t) : value_(nullptr) {}
    StoreValue(Int64StringQueue v) : value_(std::move(v)) {}
    StoreValue(StringSingleQueue v) : value_(std::move(v)) {}

    static StoreValue Null() { return StoreValue(nullptr); }

    StoreValueKind Kind() const { return StoreValueKind(value_.index()); }
    const Variant& Raw() const { return value_; }
    bool IsNull() const { return Kind() == StoreValueKind::Null; }

    template <typename T>
    bool Is() const { return std::holds_alternative<T>(value_); }

    // The value as T; another kind throws InvalidCastException.
    template <typename T>
    const T& As() const {
        if (const T* p = std::get_if<T>(&value_)) return *p;
        throw Corbel::Framework::InvalidCastException();
    }

    // Equality of boxed values: the same kind and an equal value. NaN equals NaN,
    // date-times compare by ticks only, null equals null.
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
