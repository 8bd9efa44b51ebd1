/*
 * Exercises keyframe curves: Hermite evaluation between neighbouring keys, the loop modes outside
 * the key range, and the sorted key collection underneath. Most evaluation cases use a two-key
 * ramp whose results can be worked out by hand. Keys are held by shared pointer, so cloning a
 * curve or a collection copies the list but not the keys, and a later edit to a key is seen
 * through both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "framework/core/Exceptions.h"
#include "framework/math/Curve.h"

using namespace Corbel::Framework;

namespace {
// Both tangents are 0, so a segment between two such keys follows v1 + (v2 - v1) * (3t^2 - 2t^3).
std::shared_ptr<CurveKey> Key(float position, float value, CurveContinuity continuity = CurveContinuity::Smooth) {
    return std::make_shared<CurveKey>(position, value, 0.0f, 0.0f, continuity);
}

// Keys (0, 0) and (1, 10), smooth, flat tangents.
Curve Ramp(CurveLoopType pre, CurveLoopType post) {
    Curve curve;
    curve.Keys.Add(Key(0, 0));
    curve.Keys.Add(Key(1, 10));
    curve.PreLoop = pre;
    curve.PostLoop = post;
    return curve;
}
}  // namespace

TEST(CurveTest, EvaluatesSegmentsAndLoops) {
    using L = CurveLoopType;
    struct Case {
        const char* name;
        L pre, post;
        float position;
        float expected;
    };
    // On the ramp, t = 0.25 gives 10 * (0.1875 - 0.03125) = 1.5625 and t = 0.75 gives 8.4375.
    // Cycle maps 1.5 back onto 0.5. CycleOffset also adds the rise of 10 for each span passed: 1.5
    // gives 5 + 10 and -0.5 gives 5 - 10. Oscillate runs odd spans backwards, so 1.25 reads 0.75
    // while 2.25 reads 0.25. The two sides differ at whole spans: position 2 lands on the first
    // key, -1 on the last.
    const Case cases[] = {
        {"middle", L::Constant, L::Constant, 0.5f, 5},
        {"first key", L::Constant, L::Constant, 0, 0},
        {"last key", L::Constant, L::Constant, 1, 10},
        {"quarter", L::Constant, L::Constant, 0.25f, 1.5625f},
        {"post constant", L::Constant, L::Constant, 2, 10},
        {"pre constant", L::Constant, L::Constant, -3, 0},
        {"post cycle", L::Constant, L::Cycle, 2, 0},
        {"post cycle inside", L::Constant, L::Cycle, 1.5f, 5},
        {"pre cycle", L::Cycle, L::Constant, -0.5f, 5},
        {"pre cycle exactly one span back lands on the last key", L::Cycle, L::Constant, -1, 10},
        {"post cycle offset", L::Constant, L::CycleOffset, 2, 20},
        {"post cycle offset inside", L::Constant, L::CycleOffset, 1.5f, 15},
        {"pre cycle offset", L::CycleOffset, L::Constant, -0.5f, -5},
        {"post oscillate odd", L::Constant, L::Oscillate, 1.25f, 8.4375f},  // mirrored onto 0.75
        {"post oscillate even", L::Constant, L::Oscillate, 2.25f, 1.5625f},
        {"pre oscillate odd", L::Oscillate, L::Constant, -0.25f, 1.5625f},  // mirrored onto 0.25
        {"post linear with flat tangent", L::Constant, L::Linear, 5, 10},
    };
    for (const auto& c : cases) {
        const Curve curve = Ramp(c.pre, c.post);
        // Allows a few ulps, unlike the exact comparisons further down.
        EXPECT_FLOAT_EQ(curve.Evaluate(c.position), c.expected) << c.name;
    }

    Curve sloped = Ramp(CurveLoopType::Linear, CurveLoopType::Linear);
    // Linear extends from the end key along its outer tangent: 0 - 2 * 1.5 = -3 before the first
    // key, 10 + 3 * (3 - 1) = 16 after the last.
    sloped.Keys[0]->TangentIn = 2;
    sloped.Keys[1]->TangentOut = 3;
    EXPECT_EQ(sloped.Evaluate(-1.5f), -3.0f);
    EXPECT_EQ(sloped.Evaluate(3), 16.0f);
    // Tangents enter unscaled by the segment length.
    Curve wide;
    // The fourth argument is the outgoing tangent, which shapes the segment that starts at this
    // key. Scaling it by the length of 10 would give 5 instead of 0.5.
    wide.Keys.Add(std::make_shared<CurveKey>(0.0f, 0.0f, 0.0f, 4.0f));
    wide.Keys.Add(std::make_shared<CurveKey>(10.0f, 0.0f));
    EXPECT_EQ(wide.Evaluate(5), 0.5f);  // 4 * (t^3 - 2t^2 + t) at t = 0.5
}

TEST(CurveTest, StepKeysHoldUntilTheNextKey) {
    Curve curve;
    // The key that starts a segment decides whether it steps, so the smooth key at 2 does not
    // soften the hold.
    curve.Keys.Add(Key(0, 3, CurveContinuity::Step));
    curve.Keys.Add(Key(2, 7));
    EXPECT_EQ(curve.Evaluate(0), 3.0f);
    EXPECT_EQ(curve.Evaluate(1.5f), 3.0f);
    EXPECT_EQ(curve.Evaluate(2), 7.0f);

    // Two smooth keys at one position make a jump; the later key holds at that position.
    Curve jump;
    jump.Keys.Add(Key(0, 3));
    jump.Keys.Add(Key(0, 7));
    jump.Keys.Add(Key(1, 10));
    EXPECT_EQ(jump.Evaluate(0), 7.0f);
    // Interpolates from the later key at 0: 7 + (10 - 7) * 0.5 = 8.5.
    EXPECT_EQ(jump.Evaluate(0.5f), 8.5f);
}

TEST(CurveTest, SingleKeyEmptyCurveAndZeroSpan) {
    Curve empty;
    // Evaluating without keys throws, although IsConstant is true for zero keys as well as for
    // one.
    EXPECT_THROW(empty.Evaluate(0), ArgumentOutOfRangeException);
    EXPECT_TRUE(empty.IsConstant());

    Curve single;
    single.Keys.Add(Key(1, 4));
    EXPECT_TRUE(single.IsConstant());
    EXPECT_EQ(single.Evaluate(1), 0.0f);  // no segment holds the key's own position
    EXPECT_EQ(single.Evaluate(0), 4.0f);
    EXPECT_EQ(single.Evaluate(2), 4.0f);
    single.Keys[0]->TangentOut = 2;
    single.PostLoop = CurveLoopType::Linear;
    // 4 + 2 * (3 - 1) = 8: the linear loop needs only the end key, not a segment.
    EXPECT_EQ(single.Evaluate(3), 8.0f);
    // With no span to repeat, the cycling loops hold the end value.
    for (CurveLoopType loop : {CurveLoopType::Cycle, CurveLoopType::CycleOffset, CurveLoopType::Oscillate}) {
        single.PreLoop = single.PostLoop = loop;
        EXPECT_EQ(single.Evaluate(-5), 4.0f);
        EXPECT_EQ(single.Evaluate(1e30f), 4.0f);
    }
    // Positions far outside still give a defined value.
    Curve ramp = Ramp(CurveLoopType::Cycle, CurveLoopType::Oscillate);
    // A count of spans this large does not fit an int. Just the absence of an exception is
    // checked, not the value.
    EXPECT_NO_THROW(ramp.Evaluate(1e30f));
    EXPECT_NO_THROW(ramp.Evaluate(-std::numeric_limits<float>::infinity()));
}

TEST(CurveTest, KeyCollectionKeepsPositionOrder) {
    CurveKeyCollection keys;
    keys.Add(Key(3, 0));
    keys.Add(Key(1, 0));
    keys.Add(Key(2, 1));
    keys.Add(Key(2, 2));  // after the first key at 2
    ASSERT_EQ(keys.Count(), 4);
    std::vector<std::pair<float, float>> order;
    // Recording the value beside the position shows the order of the two keys at 2, which
    // positions alone would hide.
    for (const auto& k : keys) order.emplace_back(k->Position(), k->Value);
    EXPECT_EQ(order, (std::vector<std::pair<float, float>>{{1, 0}, {2, 1}, {2, 2}, {3, 0}}));

    EXPECT_THROW(keys.Add(nullptr), ArgumentNullException);
    EXPECT_THROW(keys.SetItem(0, nullptr), ArgumentNullException);
    // The exception types differ: SetItem reports a bad index as IndexOutOfRangeException, reading
    // through the operator as ArgumentOutOfRangeException.
    EXPECT_THROW(keys.SetItem(4, Key(0, 0)), IndexOutOfRangeException);
    EXPECT_THROW(keys[4], ArgumentOutOfRangeException);
    EXPECT_THROW(keys[-1], ArgumentOutOfRangeException);

    keys.SetItem(1, Key(2, 9));  // same position: replaced in place
    EXPECT_EQ(keys[1]->Value, 9.0f);
    // The key at 1 leaves and the new one is sorted in, so the rest shift down: the positions
    // become 2, 2, 3, 5. An index held across SetItem may then name another key.
    keys.SetItem(0, Key(5, 5));  // moved to its ordered place
    EXPECT_EQ(keys[0]->Position(), 2.0f);
    EXPECT_EQ(keys[3]->Position(), 5.0f);

    // Search and removal compare keys by value.
    EXPECT_TRUE(keys.Contains(Key(5, 5)));
    EXPECT_EQ(keys.IndexOf(Key(3, 0)), 2);
    // Position 3 matches a stored key but the value does not, so nothing is removed.
    EXPECT_FALSE(keys.Remove(Key(3, 1)));
    EXPECT_TRUE(keys.Remove(Key(3, 0)));
    EXPECT_EQ(keys.Count(), 3);

    const CurveKeyCollection copy = keys.Clone();
    EXPECT_EQ(copy[0].get(), keys[0].get());  // keys are shared
    // Three keys copied from index 1 fill slots 1 to 3 exactly; starting at 2 would need a fifth
    // slot.
    std::vector<std::shared_ptr<CurveKey>> array(4);
    keys.CopyTo(array, 1);
    EXPECT_EQ(array[1].get(), keys[0].get());
    EXPECT_THROW(keys.CopyTo(array, 2), ArgumentException);
    keys.RemoveAt(0);
    EXPECT_THROW(keys.RemoveAt(5), ArgumentOutOfRangeException);
    keys.Clear();
    EXPECT_EQ(keys.Count(), 0);
    EXPECT_FALSE(keys.IsReadOnly());
}

TEST(CurveTest, KeyEqualityHashAndClones) {
    const CurveKey a(1, 2, 3, 4, CurveContinuity::Step);
    EXPECT_EQ(a, *a.Clone());
    // The numbers agree, but the default continuity is Smooth, so continuity takes part in
    // equality.
    EXPECT_NE(a, CurveKey(1, 2, 3, 4));
    EXPECT_TRUE(CurveKey::Equals(nullptr, nullptr));
    EXPECT_FALSE(CurveKey::Equals(&a, nullptr));
    EXPECT_FALSE(a.Equals(std::any(1.0f)));
    EXPECT_TRUE(a.Equals(std::any(a.Clone())));
    // The hash ignores the order of the fields, so unequal keys may share one. Below, the equal
    // position and value cancel out, the zero tangents add nothing, and Step leaves 1.
    EXPECT_EQ(CurveKey(1, 2, 3, 4).GetHashCode(), CurveKey(4, 3, 2, 1).GetHashCode());
    EXPECT_EQ(CurveKey(1, 1, 0, 0, CurveContinuity::Step).GetHashCode(), 1);
    EXPECT_LT(CurveKey(1, 0).CompareTo(CurveKey(2, 0)), 0);
    // Ordering looks at the position alone, so 0 here does not mean that the keys are equal. A NaN
    // position sorts before numbers.
    EXPECT_EQ(CurveKey(2, 0).CompareTo(CurveKey(2, 5)), 0);
    EXPECT_LT(CurveKey(std::nanf(""), 0).CompareTo(CurveKey(-1e30f, 0)), 0);

    Curve curve = Ramp(CurveLoopType::Cycle, CurveLoopType::Oscillate);
    const std::unique_ptr<Curve> clone = curve.Clone();
    EXPECT_EQ(clone->PreLoop, CurveLoopType::Cycle);
    EXPECT_EQ(clone->PostLoop, CurveLoopType::Oscillate);
    // The clone keeps its own loop settings but sees this change, as position 1 is the shared last
    // key.
    curve.Keys[1]->Value = 20;  // shared key objects
    EXPECT_EQ(clone->Evaluate(1), 20.0f);
    EXPECT_THROW(curve.ComputeTangents(CurveTangent::Flat), NotImplementedException);
    EXPECT_THROW(curve.ComputeTangent(0, CurveTangent::Smooth, CurveTangent::Linear), NotImplementedException);
}
