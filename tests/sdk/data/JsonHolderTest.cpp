#include <gtest/gtest.h>

#include <optional>

#include "sdk/data/VLJson.h"

#include "sdk/data/VLJson.h"

// A holder keeps its own node: copies and moves never share one, and the empty holder reads as an absent optional.
TEST(JsonHolderTest, CopiesOwnTheirNodeAndEmptyReadsAsAbsent) {
    VLJsonHolder a(VLJson{{"items", {1, 2}}});
    VLJsonHolder b = a;
    (*b)["items"].push_back(3);
    EXPECT_EQ((*a)["items"].size(), 2u);
    EXPECT_EQ((*b)["items"].size(), 3u);

    a = b;
    (*b)["extra"] = true;
    EXPECT_FALSE(a->contains("extra"));
    VLJsonHolder& same = a;
    a = same;  // assigned to itself, it keeps its node
    EXPECT_EQ((*a)["items"].size(), 3u);

    VLJsonHolder moved = std::move(b);
    EXPECT_TRUE(moved->contains("extra"));

    VLJsonHolder empty = std::nullopt, fromEmpty = std::optional<VLJson>{};
    EXPECT_FALSE(empty);
    EXPECT_FALSE(fromEmpty.has_value());
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_EQ(empty.optional(), std::nullopt);
    VLJsonHolder copyOfEmpty = empty;
    EXPECT_FALSE(copyOfEmpty);
    a = empty;
    EXPECT_FALSE(a);

    // A null node is held, not absent.
    VLJsonHolder null(VLJson{});
    ASSERT_TRUE(null);
    EXPECT_EQ(null.optional(), std::optional<VLJson>(VLJson{}));
    null.reset();
    EXPECT_FALSE(null);
}
