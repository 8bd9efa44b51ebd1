/*
 * Keeps the touches packed in the first count_ slots of a fixed array, and every search and copy
 * stops at that count. Slots past it may hold old entries, since removing and clearing just lower
 * the count. The checks run before any change, so a call that throws leaves the collection as it
 * was.
 */
#include "framework/input/TouchCollection.h"

#include "framework/core/Exceptions.h"

namespace Corbel::Framework::Input::Touch {

// Also stops an Enumerator that stands before the first entry (-1) or past the last (count_).
void TouchCollection::CheckIndex(int index) const {
    if (index < 0 || index >= count_ || index >= kCapacity) throw IndexOutOfRangeException();
}

const TouchLocation& TouchCollection::operator[](int index) const {
    CheckIndex(index);
    return slots_[std::size_t(index)];
}

TouchLocation& TouchCollection::operator[](int index) {
    CheckIndex(index);
    return slots_[std::size_t(index)];
}

void TouchCollection::Add(const TouchLocation& location) {
    if (count_ >= kCapacity) throw InvalidOperationException("The touch collection is full.");
    ++count_;
    slots_[std::size_t(count_ - 1)] = location;
}

void TouchCollection::RemoveAt(int index) {
    if (index < 0 || index >= count_) throw ArgumentOutOfRangeException("index");
    // Removing index 1 from A, B, C, D leaves A, D, C. A forward loop must look at the same index
    // again, or it skips D.
    slots_[std::size_t(index)] = slots_[std::size_t(count_ - 1)];
    --count_;
}

// Compares state and positions as well as the id; to follow a touch across changes, use FindById.
int TouchCollection::IndexOf(const TouchLocation& location) const {
    for (int i = 0; i < count_; ++i)
        if (slots_[std::size_t(i)] == location) return i;
    return -1;
}

bool TouchCollection::FindById(std::int32_t id, TouchLocation& location) const {
    for (int i = 0; i < count_; ++i) {
        if (slots_[std::size_t(i)].Id() == id) {
            location = slots_[std::size_t(i)];
            return true;
        }
    }
    location = TouchLocation();
    return false;
}

void TouchCollection::CopyTo(TouchLocation* array, std::size_t arrayLength, int arrayIndex) const {
    if (!array) throw ArgumentNullException("array");
    if (arrayIndex < 0) throw ArgumentOutOfRangeException("arrayIndex");
    // Three touches copied to arrayIndex 2 need a length of at least 5.
    if (arrayLength < std::size_t(arrayIndex) + std::size_t(count_))
        throw ArgumentOutOfRangeException("array", "The array is too short for the touches.");
    for (int i = 0; i < count_; ++i) array[std::size_t(arrayIndex + i)] = slots_[std::size_t(i)];
}

void TouchCollection::Insert(int, const TouchLocation&) { throw NotSupportedException(); }

void TouchCollection::Remove(const TouchLocation&) { throw NotImplementedException(); }

}  // namespace Corbel::Framework::Input::Touch
