#pragma once
// A value the SDK keeps in its archives: the null marker, 32-bit integer, double, bool, date, string, data,
// array, string-keyed dictionary, and the SDK's own kinds (unique id, cookie, data-sharing record). Readers ask for
// the kind they expect and get nothing for any other, so a stored value of the wrong kind reads as absent.
// Nesting is bounded: every conversion (JSON text, archives, stored values) keeps at most VLMaxNesting levels
// below the outermost value, so no recursive walk over a value can run deep.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sdk/data/VLUniqueId.h"
#include "sdk/datasharing/VLDataSharingData.h"

struct VLDate {
    double secondsSince1970 = 0;
    bool operator==(const VLDate&) const = default;
};

struct VLData {
    std::string bytes;
    bool operator==(const VLData&) const = default;
};

// The deepest level a value may reach below the outermost one (which is level 0).
inline constexpr int VLMaxNesting = 64;

class VLValue {
public:
    using Array = std::vector<VLValue>;
    using Dictionary = std::map<std::string, VLValue>;
    struct Null {
        bool operator==(const Null&) const = default;
    };
    enum class Kind { Null, Int, Double, Bool, Date, String, Data, Array, Dictionary, UniqueId, Cookie, DataSharing };

    VLValue() = default;
    VLValue(int32_t v) : v_(v) {}
    VLValue(double v) : v_(v) {}
    VLValue(bool v) : v_(v) {}
    VLValue(VLDate v) : v_(v) {}
    VLValue(std::string v) : v_(std::move(v)) {}
    VLValue(const char* v) : v_(std::string(v)) {}
    VLValue(VLData v) : v_(std::move(v)) {}
    VLValue(Array v) : v_(std::move(v)) {}
    VLValue(Dictionary v) : v_(std::move(v)) {}
    VLValue(VLUniqueId v) : v_(std::move(v)) {}
    VLValue(VLStorableCookie v) : v_(std::move(v)) {}
    VLValue(VLDataSharingData v) : v_(std::move(v)) {}

    Kind kind() const { return Kind(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    // A number is an integer, a double or a bool.
    bool isNumber() const { return kind() == Kind::Int || kind() == Kind::Double || kind() == Kind::Bool; }

    template <class T> const T* get() const { return std::get_if<T>(&v_); }
    template <class T> T* get() { return std::get_if<T>(&v_); }

    std::optional<double> doubleValue() const;
    std::optional<int32_t> intValue() const;  // a double is truncated toward zero when in range
    std::optional<bool> boolValue() const;    // a number is YES when not zero
    const std::string* string() const { return get<std::string>(); }

    bool operator==(const VLValue& o) const { return v_ == o.v_; }

    // The deepest level below this value that holds a value (0 for a scalar or an empty container), counted no
    // further than limit + 1.
    int nesting(int limit = VLMaxNesting) const;
    // Replaces every container whose elements would lie deeper than the given number of levels by the null
    // marker; answers how many were replaced.
    size_t cutBelow(int levels);

private:
    std::variant<Null, int32_t, double, bool, VLDate, std::string, VLData, Array, Dictionary, VLUniqueId,
                 VLStorableCookie, VLDataSharingData>
        v_;
};

// The null marker.
inline const VLValue VLNull{};
