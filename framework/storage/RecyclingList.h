#pragma once
// A list whose Clear keeps the stored items, so the next adds can take them back for reuse.
// The list is its own enumerator over the first Count items.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/Exceptions.h"

namespace Corbel::Framework {

template <typename T>
class RecyclingList {
public:
    void Add(const T& item) {
        if (std::size_t(count_) < storage_.size()) storage_[std::size_t(count_)] = item;
        else storage_.push_back(item);
        ++count_;
    }

    // The stored item past the last one in use, now in use again; a default value when there is none.
    T TakeRecycled() {
        if (std::size_t(count_) < storage_.size()) return storage_[std::size_t(count_++)];
        return T{};
    }

    void Clear() { count_ = 0; }
    // Also drops the stored items.
    void HardClear() {
        count_ = 0;
        storage_.clear();
    }

    T& operator[](int index) { return storage_[Checked(index)]; }
    const T& operator[](int index) const { return storage_[Checked(index)]; }

    std::int32_t Count() const { return count_; }
    bool IsReadOnly() const { return false; }

    // These look only at the items in use.
    bool Contains(const T& item) const { return IndexOf(item) != -1; }
    int IndexOf(const T& item) const {
        auto end = storage_.begin() + count_;
        auto it = std::find(storage_.begin(), end, item);
        return it == end ? -1 : int(it - storage_.begin());
    }
    void CopyTo(T* array, std::size_t arrayLength, int arrayIndex) const {
        if (!array) throw ArgumentNullException("array");
        if (arrayIndex < 0) throw ArgumentOutOfRangeException("arrayIndex");
        if (arrayLength < std::size_t(arrayIndex) + std::size_t(count_)) throw ArgumentOutOfRangeException("array");
        std::copy(storage_.begin(), storage_.begin() + count_, array + arrayIndex);
    }
    // Removing single items is not offered.
    [[noreturn]] bool Remove(const T&) { throw NotSupportedException(); }

    // Enumeration.
    void Reset() { index_ = -1; }
    bool MoveNext() { return ++index_ < count_; }
    // Before MoveNext or past the stored items there is no current element.
    T& Current() {
        if (index_ < 0 || std::size_t(index_) >= storage_.size()) throw InvalidOperationException("No current element.");
        return storage_[std::size_t(index_)];
    }

    auto begin() { return storage_.begin(); }
    auto end() { return storage_.begin() + count_; }
    auto begin() const { return storage_.begin(); }
    auto end() const { return storage_.begin() + count_; }

private:
    std::size_t Checked(int index) const {
        if (index < 0 || index >= count_) throw IndexOutOfRangeException();
        return std::size_t(index);
    }

    std::vector<T> storage_;
    std::int32_t count_ = 0;
    std::int32_t index_ = -1;
};

}  // namespace Corbel::Framework
