/*
 * Holds one JSON value as a variant and gives typed reads, lookups, edits, iteration and
 * comparison over it, plus a heap-allocated holder for a value that may be absent. An access first
 * asks the variant for the kind it needs; a mismatch throws a TypeError naming the held kind or
 * gives a neutral answer such as end(). Const lookups with [] hand out a shared null for what is
 * missing, while the non-const ones change the value to make room. References and iterators point
 * into the live containers, so growing an array can invalidate them.
 */
#include "sdk/data/VLJson.h"

#include <cmath>
#include <ostream>

namespace {

// The const lookups return references, so the null they give for a missing entry has to outlive
// the call.
const VLJson& NullJson() {
    static const VLJson null;
    return null;
}

}  // namespace

VLJson::VLJson(const VLJson& other) = default;
VLJson& VLJson::operator=(const VLJson& other) = default;
// Moving a variant leaves the source with its old kind and moved-from content, so the source is
// set to null explicitly.
VLJson::VLJson(VLJson&& other) noexcept : v_(std::move(other.v_)) { other.v_ = nullptr; }
VLJson& VLJson::operator=(VLJson&& other) noexcept {
    // Without this check a self-move would end with the value set to null.
    if (this != &other) {
        v_ = std::move(other.v_);
        other.v_ = nullptr;
    }
    return *this;
}
VLJson::~VLJson() = default;

// Inner braces are built first, so {{"a", 1}} arrives as one two-element array starting with a
// string and becomes an object. An empty list passes the test too and gives an empty object.
VLJson::VLJson(std::initializer_list<VLJson> elements) {
    bool pairs = true;
    // The order of the tests matters: e[0] throws on a value that is not an array.
    for (const VLJson& e : elements) pairs = pairs && e.is_array() && e.size() == 2 && e[0].is_string();
    if (!pairs) {
        v_ = Array(elements);
        return;
    }
    Object members;
    for (const VLJson& e : elements) members.emplace(e[0].get_ref(), e[1]);
    v_ = std::move(members);
}

// boolCounts decides whether true and false read as 1 and 0. The conversion is a plain cast, so a
// double loses its fraction: 2.9 read as int32_t gives 2.
template <class T> T VLJson::number(bool boolCounts) const {
    if (auto i = std::get_if<int64_t>(&v_)) return static_cast<T>(*i);
    if (auto u = std::get_if<uint64_t>(&v_)) return static_cast<T>(*u);
    if (auto d = std::get_if<double>(&v_)) return static_cast<T>(*d);
    if (auto b = std::get_if<bool>(&v_); b && boolCounts) return static_cast<T>(*b);
    throw TypeError("type must be number, but is " + typeName());
}

template <> bool VLJson::get<bool>() const {
    if (auto b = std::get_if<bool>(&v_)) return *b;
    throw TypeError("type must be boolean, but is " + typeName());
}
template <> std::string VLJson::get<std::string>() const { return get_ref(); }
template <> double VLJson::get<double>() const { return number<double>(false); }
template <> float VLJson::get<float>() const { return number<float>(true); }
template <> int64_t VLJson::get<int64_t>() const { return number<int64_t>(false); }
template <> uint64_t VLJson::get<uint64_t>() const { return number<uint64_t>(false); }
template <> int32_t VLJson::get<int32_t>() const { return number<int32_t>(true); }
template <> uint32_t VLJson::get<uint32_t>() const { return number<uint32_t>(true); }
template <> VLJson VLJson::get<VLJson>() const { return *this; }

const std::string& VLJson::get_ref() const {
    if (auto s = stringPtr()) return *s;
    throw TypeError("type must be string, but is " + typeName());
}

// An empty string counts as 1, so empty() is false for it.
size_t VLJson::size() const {
    if (auto a = arrayPtr()) return a->size();
    if (auto o = objectPtr()) return o->size();
    return is_null() ? 0 : 1;
}

bool VLJson::contains(std::string_view key) const {
    auto o = objectPtr();
    return o && o->find(key) != o->end();
}

// A chained read such as j["a"]["b"] throws at the second step when "a" is missing, because the
// shared null is not an object and cannot become one here.
const VLJson& VLJson::operator[](std::string_view key) const {
    auto o = objectPtr();
    if (!o) throw TypeError("cannot use operator[] with a string argument with " + typeName());
    auto found = o->find(key);
    return found == o->end() ? NullJson() : found->second;
}

VLJson& VLJson::operator[](std::string_view key) {
    if (is_null()) v_ = Object{};
    auto o = objectPtr();
    if (!o) throw TypeError("cannot use operator[] with a string argument with " + typeName());
    auto found = o->find(key);
    if (found == o->end()) found = o->emplace(std::string(key), VLJson()).first;
    return found->second;
}

const VLJson& VLJson::element(size_t index) const {
    auto a = arrayPtr();
    if (!a) throw TypeError("cannot use operator[] with a numeric argument with " + typeName());
    return index < a->size() ? (*a)[index] : NullJson();
}

VLJson& VLJson::element(size_t index) {
    if (is_null()) v_ = Array{};
    auto a = arrayPtr();
    if (!a) throw TypeError("cannot use operator[] with a numeric argument with " + typeName());
    // Index 4 on an array of two resizes it to five, with nulls at 2, 3 and 4. The resize may move
    // the elements, which ends earlier references to them.
    if (index >= a->size()) a->resize(index + 1);
    return (*a)[index];
}

const VLJson& VLJson::at(std::string_view key) const {
    auto o = objectPtr();
    if (!o) throw TypeError("cannot use at() with " + typeName());
    auto found = o->find(key);
    if (found == o->end()) throw std::out_of_range("key '" + std::string(key) + "' not found");
    return found->second;
}

const VLJson& VLJson::at(size_t index) const {
    auto a = arrayPtr();
    if (!a) throw TypeError("cannot use at() with " + typeName());
    if (index >= a->size()) throw std::out_of_range("array index " + std::to_string(index) + " is out of range");
    return (*a)[index];
}

// The fallback stands in only for an absent member; one that is present but null throws from
// get_ref.
std::string VLJson::value(std::string_view key, const std::string& fallback) const {
    if (!is_object()) throw TypeError("cannot use value() with " + typeName());
    auto found = objectPtr()->find(key);
    return found == objectPtr()->end() ? fallback : found->second.get_ref();
}

std::string VLJson::value(std::string_view key, const char* fallback) const {
    // The explicit string selects the overload above; passing the pointer on would call this one
    // again without end.
    return value(key, std::string(fallback));
}

// Taken by value, so an element of this same array can be appended: its copy exists before the
// vector reallocates.
void VLJson::push_back(VLJson element) {
    if (is_null()) v_ = Array{};
    auto a = arrayPtr();
    if (!a) throw TypeError("cannot use push_back() with " + typeName());
    a->push_back(std::move(element));
}

size_t VLJson::erase(std::string_view key) {
    auto o = objectPtr();
    if (!o) throw TypeError("cannot use erase() with " + typeName());
    auto found = o->find(key);
    if (found == o->end()) return 0;
    o->erase(found);
    return 1;
}

const VLJson::Object& VLJson::items() const {
    static const Object none;
    auto o = objectPtr();
    return o ? *o : none;
}

VLJson::iterator VLJson::begin() {
    if (auto a = arrayPtr()) return iterator(this, a->begin());
    if (auto o = objectPtr()) return iterator(this, o->begin());
    // For null the iterator starts already at the end, so a loop runs zero times; for a number,
    // string or bool it runs once.
    return iterator(this, is_null());
}

VLJson::iterator VLJson::end() {
    if (auto a = arrayPtr()) return iterator(this, a->end());
    if (auto o = objectPtr()) return iterator(this, o->end());
    return iterator(this, true);
}

VLJson::const_iterator VLJson::begin() const {
    if (auto a = arrayPtr()) return const_iterator(this, a->begin());
    if (auto o = objectPtr()) return const_iterator(this, o->begin());
    return const_iterator(this, is_null());
}

VLJson::const_iterator VLJson::end() const {
    if (auto a = arrayPtr()) return const_iterator(this, a->end());
    if (auto o = objectPtr()) return const_iterator(this, o->end());
    return const_iterator(this, true);
}

VLJson::iterator VLJson::find(std::string_view key) {
    if (auto o = objectPtr()) return iterator(this, o->find(key));
    return end();
}

VLJson::const_iterator VLJson::find(std::string_view key) const {
    if (auto o = objectPtr()) return const_iterator(this, o->find(key));
    return end();
}

namespace {

// Two numbers of different kinds, compared as the wider kind holds them; nothing when either is not a number or
// both have one kind.
std::optional<bool> MixedNumbersEqual(const VLJson& a, const VLJson& b) {
    using T = VLJson::Type;
    T x = a.type(), y = b.type();
    if (x == y || !a.is_number() || !b.is_number()) return std::nullopt;
    // Integer 1 and double 1.0 both read as 1.0 here and compare equal.
    if (x == T::Float || y == T::Float) return a.get<double>() == b.get<double>();
    return a.get<int64_t>() == b.get<int64_t>();
}

bool IsJsonNaN(const VLJson& j) { return j.is_number_float() && std::isnan(j.get<double>()); }

}  // namespace

bool VLJson::operator==(const VLJson& other) const {
    // The variant calls different kinds unequal, so 1 and 1.0 must be settled first. Arrays and
    // objects compare their members through this operator, so [1] also equals [1.0].
    if (auto mixed = MixedNumbersEqual(*this, other)) return *mixed;
    return v_ == other.v_;
}

bool VLJson::operator!=(const VLJson& other) const {
    // Negating == would give true for NaN against a number. Only the outermost values are checked,
    // so two arrays that hold NaN still compare as different.
    if ((IsJsonNaN(*this) && other.is_number()) || (IsJsonNaN(other) && is_number())) return false;
    return !(*this == other);
}

std::string VLJson::typeName() const {
    switch (type()) {
        case Type::Null: return "null";
        case Type::Boolean: return "boolean";
        case Type::Integer:
        case Type::Unsigned:
        case Type::Float: return "number";
        case Type::String: return "string";
        case Type::Array: return "array";
        case Type::Object: return "object";
    }
    return "value";
}

void PrintTo(const VLJson& value, std::ostream* out) { *out << value.dump(-1, ' ', false, VLJson::BadUtf8::Replace); }

VLJsonHolder::VLJsonHolder() = default;
VLJsonHolder::VLJsonHolder(std::nullopt_t) {}
// A JSON null is still a value: the holder then has one, unlike a holder made from nullopt.
VLJsonHolder::VLJsonHolder(const VLJson& value) : node_(std::make_unique<VLJson>(value)) {}
VLJsonHolder::VLJsonHolder(VLJson&& value) : node_(std::make_unique<VLJson>(std::move(value))) {}
VLJsonHolder::VLJsonHolder(const std::optional<VLJson>& value) {
    if (value) node_ = std::make_unique<VLJson>(*value);
}
VLJsonHolder::VLJsonHolder(const VLJsonHolder& other) : VLJsonHolder() {
    if (other.node_) node_ = std::make_unique<VLJson>(*other.node_);
}
VLJsonHolder::VLJsonHolder(VLJsonHolder&& other) noexcept = default;
VLJsonHolder& VLJsonHolder::operator=(const VLJsonHolder& other) {
    // The new copy is made before the old value is released, so a failed allocation leaves this
    // holder as it was.
    if (this != &other) node_ = other.node_ ? std::make_unique<VLJson>(*other.node_) : nullptr;
    return *this;
}
VLJsonHolder& VLJsonHolder::operator=(VLJsonHolder&& other) noexcept = default;
VLJsonHolder::~VLJsonHolder() = default;
void VLJsonHolder::reset() { node_.reset(); }
std::optional<VLJson> VLJsonHolder::optional() const {
    if (!node_) return std::nullopt;
    return *node_;
}
