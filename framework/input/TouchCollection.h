#pragma once
// Up to five touches stored inline; copied whole, never allocated.
#include "framework/input/TouchLocation.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Corbel::Framework::Input::Touch {

class TouchCollection {
public:
    static constexpr int kCapacity = 5;

    // Index below Count, else IndexOutOfRangeException.
    const TouchLocation& operator[](int index) const;
    TouchLocation& operator[](int index);
    int Count() const { return count_; }
    bool IsReadOnly() const { return false; }
    bool IsConnected() const { return isConnected_; }

    // InvalidOperationException when full.
    void Add(const TouchLocation& location);
    // The last entry moves into index; order is not kept.
    void RemoveAt(int index);
    void Clear() { count_ = 0; }
    int IndexOf(const TouchLocation& location) const;
    bool Contains(const TouchLocation& location) const { return IndexOf(location) != -1; }
    // When none has that id, location is all zero.
    bool FindById(std::int32_t id, TouchLocation& location) const;
    void CopyTo(TouchLocation* array, std::size_t arrayLength, int arrayIndex) const;
    [[noreturn]] void Insert(int index, const TouchLocation& location);
    [[noreturn]] void Remove(const TouchLocation& location);

    class Enumerator;
    Enumerator GetEnumerator() const;

    const TouchLocation* begin() const { return slots_.data(); }
    const TouchLocation* end() const { return slots_.data() + count_; }

private:
    void CheckIndex(int index) const;

    bool isConnected_ = false;
    std::array<TouchLocation, kCapacity> slots_{};
    std::int32_t count_ = 0;
};

// Walks a copy of the collection: position starts before the first entry.
class TouchCollection::Enumerator {
public:
    explicit Enumerator(const TouchCollection& collection) : collection_(collection) {}
    bool MoveNext() { return ++position_ < collection_.Count(); }
    // Fails before the first MoveNext.
    const TouchLocation& Current() const { return collection_[position_]; }
    void Reset() { position_ = -1; }
    void Dispose() {}

private:
    TouchCollection collection_;
    int position_ = -1;
};

inline TouchCollection::Enumerator TouchCollection::GetEnumerator() const { return Enumerator(*this); }

}  // namespace Corbel::Framework::Input::Touch
