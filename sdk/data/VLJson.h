#pragma once
// The SDK's JSON value: null, bool, signed and unsigned 64-bit integers, double, string, array, and object with
// sorted keys. Numbers keep the kind they were read or made with, so text read and written again is unchanged.
// Text becomes a value in one place (VLJson::parse) and a value becomes text in one place (VLJson::dump); the
// rest of the SDK only walks and builds values.
//
// Access follows the usual JSON-node rules: reading a member an object lacks gives null, writing one adds it, and
// a null value written as an object or array becomes one; reading a value as a kind it does not hold throws
// VLJson::TypeError (numbers convert among themselves; a bool reads as 0 or 1 only as a float or 32-bit number).
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

class VLJson {
public:
    using Array = std::vector<VLJson>;
    using Object = std::map<std::string, VLJson, std::less<>>;
    enum class Type { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };
    // What dump does with a string that is not UTF-8: throw TypeError, write U+FFFD for each bad byte, or drop it.
    enum class BadUtf8 { Throw, Replace, Ignore };

    struct TypeError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Copies, moves and destruction are out of line, so the sources that keep values do not each compile them.
    VLJson() = default;
    VLJson(const VLJson& other);
    VLJson& operator=(const VLJson& other);
    // A value moved from is null.
    VLJson(VLJson&& other) noexcept;
    VLJson& operator=(VLJson&& other) noexcept;
    ~VLJson();
    VLJson(std::nullptr_t) {}
    VLJson(bool b) : v_(b) {}
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    VLJson(T i) {
        if constexpr (std::is_signed_v<T>) v_ = int64_t(i);
        else v_ = uint64_t(i);
    }
    template <class T>
        requires std::is_floating_point_v<T>
    VLJson(T d) : v_(double(d)) {}
    VLJson(std::string s) : v_(std::move(s)) {}
    VLJson(std::string_view s) : v_(std::string(s)) {}
    VLJson(const char* s) : v_(std::string(s)) {}
    VLJson(Array a) : v_(std::move(a)) {}
    VLJson(Object o) : v_(std::move(o)) {}
    // A braced list makes an object when every element is a pair [string, value] (a key given twice keeps its
    // first value), and an array otherwise: {{"key", 1}, {"other", "x"}} is an object, {1, 2} an array.
    VLJson(std::initializer_list<VLJson> elements);
    template <class T>
    VLJson(const std::vector<T>& elements) : v_(Array(elements.begin(), elements.end())) {}
    template <class T, class Order>
    VLJson(const std::map<std::string, T, Order>& members) : v_(Object(members.begin(), members.end())) {}

    static VLJson array() { return Array{}; }
    static VLJson array(std::initializer_list<VLJson> elements) { return Array(elements); }
    static VLJson object() { return Object{}; }

    // The text as a value when it is one JSON value that nests no deeper than maxNesting containers below the
    // outermost; nothing otherwise. Deeper text is refused while it is read, before any of it is built.
    static std::optional<VLJson> parse(std::string_view text, int maxNesting);
    // The value as JSON text: compact when indent is negative, else one member or element a line, indented by
    // indent characters a level. Doubles that are not finite are written as null.
    std::string dump(int indent = -1, char indentChar = ' ', bool ensureAscii = false,
                     BadUtf8 badUtf8 = BadUtf8::Throw) const;

    Type type() const { return Type(v_.index()); }
    bool is_null() const { return type() == Type::Null; }
    bool is_boolean() const { return type() == Type::Boolean; }
    bool is_number() const { return is_number_integer() || type() == Type::Float; }
    bool is_number_integer() const { return type() == Type::Integer || type() == Type::Unsigned; }
    bool is_number_unsigned() const { return type() == Type::Unsigned; }
    bool is_number_float() const { return type() == Type::Float; }
    bool is_string() const { return type() == Type::String; }
    bool is_array() const { return type() == Type::Array; }
    bool is_object() const { return type() == Type::Object; }
    bool is_structured() const { return is_array() || is_object(); }

    // The value as T: bool, std::string, or a number type (see above). Throws TypeError for another kind.
    template <class T> T get() const;
    const std::string& get_ref() const;  // the string held; throws TypeError for another kind
    // The held array, object or string, or null for another kind.
    const Array* arrayPtr() const { return std::get_if<Array>(&v_); }
    Array* arrayPtr() { return std::get_if<Array>(&v_); }
    const Object* objectPtr() const { return std::get_if<Object>(&v_); }
    Object* objectPtr() { return std::get_if<Object>(&v_); }
    const std::string* stringPtr() const { return std::get_if<std::string>(&v_); }

    // Elements of an array, members of an object, 0 for null and 1 for any other value.
    size_t size() const;
    bool empty() const { return size() == 0; }
    bool contains(std::string_view key) const;
    size_t count(std::string_view key) const { return contains(key) ? 1 : 0; }

    // An object's member, null when absent; throws TypeError for a value that is not an object.
    const VLJson& operator[](std::string_view key) const;
    const VLJson& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    const VLJson& operator[](const std::string& key) const { return (*this)[std::string_view(key)]; }
    // Adds the member as null when absent (a null value first becomes an object).
    VLJson& operator[](std::string_view key);
    VLJson& operator[](const char* key) { return (*this)[std::string_view(key)]; }
    VLJson& operator[](const std::string& key) { return (*this)[std::string_view(key)]; }
    // An array's element, null past the end; throws TypeError for a value that is not an array.
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
    const VLJson& operator[](I index) const {
        return element(size_t(index));
    }
    // Grows the array with nulls to reach the index (a null value first becomes an array).
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
    VLJson& operator[](I index) {
        return element(size_t(index));
    }
    // The member or element; throws std::out_of_range when it is absent, TypeError for another kind.
    const VLJson& at(std::string_view key) const;
    const VLJson& at(size_t index) const;

    // An object's member as T, or the fallback when the member is absent; throws TypeError when this is not an
    // object or the member is not a T.
    std::string value(std::string_view key, const char* fallback) const;
    std::string value(std::string_view key, const std::string& fallback) const;
    template <class T>
        requires(!std::is_convertible_v<T, std::string_view>)
    T value(std::string_view key, T fallback) const {
        if (!is_object()) throw TypeError("cannot use value() with " + typeName());
        auto found = objectPtr()->find(key);
        return found == objectPtr()->end() ? fallback : found->second.get<T>();
    }

    // Appends to an array (a null value first becomes an array); throws TypeError for another kind.
    void push_back(VLJson element);
    template <class... A> VLJson& emplace_back(A&&... args) {
        push_back(VLJson(std::forward<A>(args)...));
        return arrayPtr()->back();
    }
    // Removes an object's member; answers how many were removed. Throws TypeError for another kind.
    size_t erase(std::string_view key);

    // An object's members (an empty set for any other value).
    const Object& items() const;

    template <bool Constant> class Iterator;
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;
    using value_type = VLJson;
    // Iteration visits an array's elements, an object's members' values, nothing for null, and any other value
    // itself once.
    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;
    // The member's position, or end() when absent or when this is not an object.
    iterator find(std::string_view key);
    const_iterator find(std::string_view key) const;

    // Numbers compare by value across their kinds; a NaN compares unordered with any number (== and != are both
    // false).
    bool operator==(const VLJson& other) const;
    bool operator!=(const VLJson& other) const;

    std::string typeName() const;
    friend void PrintTo(const VLJson& value, std::ostream* out);

private:
    template <class T> T number(bool boolCounts) const;
    const VLJson& element(size_t index) const;
    VLJson& element(size_t index);

    std::variant<std::nullptr_t, bool, int64_t, uint64_t, double, std::string, Array, Object> v_;
};

template <bool Constant> class VLJson::Iterator {
    using Node = std::conditional_t<Constant, const VLJson, VLJson>;
    using ArrayIt = std::conditional_t<Constant, Array::const_iterator, Array::iterator>;
    using ObjectIt = std::conditional_t<Constant, Object::const_iterator, Object::iterator>;

public:
    using value_type = VLJson;
    using reference = Node&;
    using pointer = Node*;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;

    Iterator() = default;
    Iterator(Node* node, ArrayIt a) : node_(node), a_(a) {}
    Iterator(Node* node, ObjectIt o) : node_(node), o_(o) {}
    Iterator(Node* node, bool past) : node_(node), past_(past) {}
    operator Iterator<true>() const
        requires(!Constant)
    {
        if (node_ && node_->is_array()) return Iterator<true>(node_, typename Array::const_iterator(a_));
        if (node_ && node_->is_object()) return Iterator<true>(node_, typename Object::const_iterator(o_));
        return Iterator<true>(node_, past_);
    }

    reference operator*() const {
        if (node_->is_array()) return *a_;
        if (node_->is_object()) return o_->second;
        return *node_;
    }
    pointer operator->() const { return &**this; }
    reference value() const { return **this; }
    // The member's key; throws TypeError when the iteration is not over an object.
    const std::string& key() const {
        if (!node_->is_object()) throw TypeError("cannot use key() for non-object iterators");
        return o_->first;
    }
    Iterator& operator++() {
        if (node_->is_array()) ++a_;
        else if (node_->is_object()) ++o_;
        else past_ = true;
        return *this;
    }
    Iterator operator++(int) {
        Iterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const Iterator& other) const {
        if (node_ != other.node_) return false;
        if (!node_) return true;
        if (node_->is_array()) return a_ == other.a_;
        if (node_->is_object()) return o_ == other.o_;
        return past_ == other.past_;
    }

private:
    Node* node_ = nullptr;
    ArrayIt a_{};
    ObjectIt o_{};
    bool past_ = false;
};

template <> bool VLJson::get<bool>() const;
template <> std::string VLJson::get<std::string>() const;
template <> double VLJson::get<double>() const;
template <> float VLJson::get<float>() const;
template <> int64_t VLJson::get<int64_t>() const;
template <> uint64_t VLJson::get<uint64_t>() const;
template <> int32_t VLJson::get<int32_t>() const;
template <> uint32_t VLJson::get<uint32_t>() const;
template <> VLJson VLJson::get<VLJson>() const;

// A JSON value kept where it may be absent. It is empty or holds one value, as an optional does: copies copy the
// value, and reading an empty holder is the caller's error.
class VLJsonHolder {
public:
    VLJsonHolder();
    VLJsonHolder(std::nullopt_t);
    VLJsonHolder(const VLJson& value);
    VLJsonHolder(VLJson&& value);
    VLJsonHolder(const std::optional<VLJson>& value);
    VLJsonHolder(const VLJsonHolder& other);
    VLJsonHolder(VLJsonHolder&& other) noexcept;
    VLJsonHolder& operator=(const VLJsonHolder& other);
    VLJsonHolder& operator=(VLJsonHolder&& other) noexcept;
    ~VLJsonHolder();

    bool has_value() const { return node_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const VLJson& operator*() const { return *node_; }
    VLJson& operator*() { return *node_; }
    const VLJson* operator->() const { return node_.get(); }
    VLJson* operator->() { return node_.get(); }
    // The value, or null when empty.
    const VLJson* get() const { return node_.get(); }
    // A copy as an optional.
    std::optional<VLJson> optional() const;
    void reset();

private:
    std::unique_ptr<VLJson> node_;
};
