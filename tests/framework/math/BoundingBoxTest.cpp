/*
 * Runs an axis-aligned box type against a shared unit cube and a box with six different
 * coordinates. The intersection table goes through the returning and the by-reference form of
 * Contains with the same expected value. The other tests cover merging, the corner order with its
 * buffer rules, and equality, hash and text.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "framework/core/Exceptions.h"
#include "framework/math/BoundingBox.h"

using namespace Corbel::Framework;

namespace {
const BoundingBox Unit({0, 0, 0}, {1, 1, 1});
}

TEST(BoundingBoxTest, IntersectionAndContainment) {
    struct Case {
        const char* name;
        BoundingBox other;
        bool intersects;
        ContainmentType contains;
    };
    // Touching counts as intersecting, and a box contains itself. Comparisons with NaN are false,
    // so they can prove neither separation nor containment, and the NaN row expects Intersects.
    const Case cases[] = {
        {"shared face", {{1, 0, 0}, {2, 1, 1}}, true, ContainmentType::Intersects},
        {"itself", Unit, true, ContainmentType::Contains},
        {"inside", {{0.25f, 0.25f, 0.25f}, {0.5f, 0.5f, 0.5f}}, true, ContainmentType::Contains},
        {"apart on z", {{0, 0, 1.5f}, {1, 1, 2}}, false, ContainmentType::Disjoint},
        {"overlapping", {{0.5f, -1, 0.5f}, {0.75f, 2, 0.75f}}, true, ContainmentType::Intersects},
        {"NaN bound", {{std::nanf(""), 0, 0}, {1, 1, 1}}, true, ContainmentType::Intersects},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Unit.Intersects(c.other), c.intersects) << c.name;
        EXPECT_EQ(Unit.Contains(c.other), c.contains) << c.name;
        ContainmentType byRef = ContainmentType::Disjoint;
        Unit.Contains(c.other, byRef);
        EXPECT_EQ(byRef, c.contains) << c.name;
    }
    EXPECT_EQ(Unit.Contains(Vector3(1, 1, 1)), ContainmentType::Contains);
    EXPECT_EQ(Unit.Contains(Vector3(0, 0, 0)), ContainmentType::Contains);
    EXPECT_EQ(Unit.Contains(Vector3(1.0001f, 1, 1)), ContainmentType::Disjoint);
    EXPECT_EQ(Unit.Contains(Vector3(0.5f, -0.1f, 0.5f)), ContainmentType::Disjoint);

    // Smallest minimum and largest maximum per axis: on y, min(0, 0.5) = 0 and max(1, 3) = 3.
    const BoundingBox merged = BoundingBox::CreateMerged(Unit, {{-1, 0.5f, 0}, {0.5f, 3, 0.5f}});
    EXPECT_EQ(merged, BoundingBox({-1, 0, 0}, {1, 3, 1}));
}

TEST(BoundingBoxTest, CornersComeMaxZFirst) {
    const BoundingBox box({1, 2, 3}, {4, 5, 6});
    // Within a Z face the order is (min X, max Y), (max X, max Y), (max X, min Y), (min X, min Y).
    // Six different coordinates make a swapped component show up.
    const std::array<Vector3, 8> expected = {Vector3(1, 5, 6), Vector3(4, 5, 6), Vector3(4, 2, 6), Vector3(1, 2, 6),
                                             Vector3(1, 5, 3), Vector3(4, 5, 3), Vector3(4, 2, 3), Vector3(1, 2, 3)};
    EXPECT_EQ(box.GetCorners(), expected);

    std::array<Vector3, 9> nine;
    // A longer buffer is accepted, and this ninth element must survive the call.
    nine[8] = Vector3(7, 7, 7);
    box.GetCorners(nine);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(nine[i], expected[i]) << i;
    EXPECT_EQ(nine[8], Vector3(7, 7, 7));

    std::array<Vector3, 7> seven;
    try {
        box.GetCorners(seven);
        // Reached only when the call returns normally. The try block is used because ParamName is
        // checked too.
        ADD_FAILURE() << "seven corners accepted";
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName, "corners");
    }
    try {
        // A default span has null data and length 0; null must be reported rather than the short
        // length.
        box.GetCorners(std::span<Vector3>());
        ADD_FAILURE() << "null array accepted";
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName, "corners");
    }
}

TEST(BoundingBoxTest, EqualityHashAndText) {
    // Added as unsigned, so the expected sum wraps instead of overflowing a signed int.
    EXPECT_EQ(Unit.GetHashCode(), int32_t(uint32_t(Vector3::Zero.GetHashCode()) + uint32_t(Vector3::One.GetHashCode())));
    EXPECT_NE(Unit, BoundingBox({0, 0, 0}, {1, 1, 2}));
    EXPECT_TRUE(Unit.Equals(std::any(Unit)));
    EXPECT_FALSE(Unit.Equals(std::any(Vector3::One)));
    EXPECT_EQ(Unit.ToString(), "{Min:{X:0 Y:0 Z:0} Max:{X:1 Y:1 Z:1}}");
}
