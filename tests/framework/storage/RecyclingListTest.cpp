/*
 * Exercises a list whose Clear resets the count but keeps the stored items, so that TakeRecycled
 * can bring them back in order. Indexing, searching, copying and enumeration must go by the count
 * and ignore what lies beyond it, while HardClear gives up the stored items too.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/storage/RecyclingList.h"

using Corbel::Framework::RecyclingList;

namespace {
using Item = std::shared_ptr<std::string>;
// Shared pointers compare by address, so the checks prove that the same object came back, not just
// equal text.
Item Make(const char* s) { return std::make_shared<std::string>(s); }
}  // namespace

TEST(RecyclingList, ClearKeepsItemsForTakeRecycled) {
    RecyclingList<Item> list;
    Item a = Make("a"), b = Make("b"), c = Make("c"), d = Make("d");
    list.Add(a);
    list.Add(b);
    list.Add(c);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Each take returns the item at index Count and raises the count by one: a at 0, then b at 1,
    // leaving c at 2.
    EXPECT_EQ(list.TakeRecycled(), a);
    EXPECT_EQ(list.TakeRecycled(), b);
    EXPECT_EQ(list.Count(), 2);
    list.Add(d);  // overwrites c's slot
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list[2], d);
    // The count has caught up with the storage, so null comes back and the count stays at 3.
    EXPECT_EQ(list.TakeRecycled(), nullptr);
    EXPECT_EQ(list.Count(), 3);

    list.HardClear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.TakeRecycled(), nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST(RecyclingList, IndexerAndQueriesSeeOnlyItemsInUse) {
    RecyclingList<int> list;
    for (int v : {10, 20, 30}) list.Add(v);
    list.Clear();
    list.Add(11);
    list.Add(21);
    // The storage still holds 30 at index 2.
    EXPECT_THROW(list[2], Corbel::Framework::IndexOutOfRangeException);
    EXPECT_THROW(list[-1], Corbel::Framework::IndexOutOfRangeException);
    EXPECT_THROW(list[2] = 5, Corbel::Framework::IndexOutOfRangeException);
    list[1] = 22;
    EXPECT_EQ(list[1], 22);
    EXPECT_FALSE(list.Contains(30));
    EXPECT_EQ(list.IndexOf(22), 1);
    EXPECT_FALSE(list.IsReadOnly());

    int out[3] = {0, 0, 0};
    // Two items starting at index 1 exactly fill the three slots; starting at 2, as below, leaves
    // room for one.
    list.CopyTo(out, 3, 1);
    EXPECT_EQ(out[1], 11);
    EXPECT_EQ(out[2], 22);
    EXPECT_THROW(list.CopyTo(nullptr, 3, 0), Corbel::Framework::ArgumentNullException);
    EXPECT_THROW(list.CopyTo(out, 3, -1), Corbel::Framework::ArgumentOutOfRangeException);
    EXPECT_THROW(list.CopyTo(out, 3, 2), Corbel::Framework::ArgumentOutOfRangeException);
    EXPECT_THROW(list.Remove(11), Corbel::Framework::NotSupportedException);
}

TEST(RecyclingList, EnumeratesItemsInUseAndResets) {
    RecyclingList<int> list;
    EXPECT_THROW(list.Current(), Corbel::Framework::InvalidOperationException);  // nothing stored yet
    for (int v : {1, 2, 3}) list.Add(v);
    list.Clear();
    list.Add(7);
    int seen = 0;
    list.Reset();
    while (list.MoveNext()) {
        EXPECT_EQ(list.Current(), 7);
        ++seen;
    }
    EXPECT_EQ(seen, 1);
    list.Reset();
    EXPECT_TRUE(list.MoveNext());
    EXPECT_EQ(list.Current(), 7);
    int sum = 0;
    // The range loop starts from the first item even though MoveNext has already stepped onto it.
    for (int v : list) sum += v;
    EXPECT_EQ(sum, 7);
}
