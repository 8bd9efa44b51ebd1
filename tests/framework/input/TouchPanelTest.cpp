#include "framework/core/Exceptions.h"
#include "framework/input/Mouse.h"
#include "framework/input/TouchPanel.h"

#include <gtest/gtest.h>

namespace {

using namespace Corbel::Framework;
using namespace Corbel::Framework::Input;
using namespace Corbel::Framework::Input::Touch;
using S = TouchLocationState;

// Hands one event's touches to the panel the way the view does, under the touch lock.
template <typename F>
void Event(F&& touches) {
    std::lock_guard lock(TouchPanel::TouchLock);
    touches();
}

struct Seen {
    int Id;
    S State;
    float X, Y;
    S Previous;
};

void ExpectSnapshot(const TouchCollection& snapshot, std::initializer_list<Seen> expected) {
    ASSERT_EQ(snapshot.Count(), int(expected.size()));
    int i = 0;
    for (const Seen& e : expected) {
        const TouchLocation& t = snapshot[i++];
        EXPECT_EQ(t.Id(), e.Id);
        EXPECT_EQ(t.State(), e.State) << "touch " << e.Id;
        EXPECT_EQ(t.Position().X, e.X) << "touch " << e.Id;
        EXPECT_EQ(t.Position().Y, e.Y) << "touch " << e.Id;
        TouchLocation previous;
        EXPECT_EQ(t.TryGetPreviousLocation(previous), e.Previous != S::Invalid);
        EXPECT_EQ(previous.State(), e.Previous) << "touch " << e.Id;
        EXPECT_EQ(previous.Id(), e.Id);
    }
}

class TouchPanelTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(TouchPanel::GetState().Count(), 0) << "a touch leaked from another test"; }
    void TearDown() override {
        TouchPanel::GetState();
        EXPECT_EQ(TouchPanel::GetState().Count(), 0);
    }
};

TEST_F(TouchPanelTest, PressedIsSeenOnceThenMoved) {
    Event([] { TouchPanel::TouchPressed(7, 10, 20); });
    ExpectSnapshot(TouchPanel::GetState(), {{7, S::Pressed, 10, 20, S::Invalid}});
    ExpectSnapshot(TouchPanel::GetState(), {{7, S::Moved, 10, 20, S::Pressed}});
    Event([] { TouchPanel::TouchMoved(7, 15, 25); });
    const TouchCollection moved = TouchPanel::GetState();
    ExpectSnapshot(moved, {{7, S::Moved, 15, 25, S::Moved}});
    TouchLocation previous;
    moved[0].TryGetPreviousLocation(previous);
    EXPECT_EQ(previous.Position().X, 10.0f);
    Event([] { TouchPanel::TouchReleased(7, 16, 26, false); });
    ExpectSnapshot(TouchPanel::GetState(), {{7, S::Released, 16, 26, S::Moved}});
    ExpectSnapshot(TouchPanel::GetState(), {});
}

TEST_F(TouchPanelTest, MoveBeforeTheFirstSnapshotIsDropped) {
    Event([] {
        TouchPanel::TouchPressed(1, 5, 5);
        TouchPanel::TouchMoved(1, 50, 50);
    });
    ExpectSnapshot(TouchPanel::GetState(), {{1, S::Pressed, 5, 5, S::Invalid}});
    Event([] { TouchPanel::TouchReleased(1, 50, 50, false); });
}

// Each reading keeps the time the host took its event, and its previous location the time of that one; a press
// keeps its time as it keeps its position. Events given no time read NoTime.
TEST_F(TouchPanelTest, ReadingsKeepTheirEventTimes) {
    Event([] {
        TouchPanel::TouchPressed(1, 5, 5, 2.0);
        TouchPanel::TouchMoved(1, 50, 50, 2.01);
    });
    const TouchCollection pressed = TouchPanel::GetState();
    EXPECT_EQ(pressed[0].Time(), 2.0);
    TouchLocation previous;
    EXPECT_EQ(TouchPanel::GetState()[0].TryGetPreviousLocation(previous), true);
    EXPECT_EQ(previous.Time(), 2.0);
    Event([] {
        TouchPanel::TouchMoved(1, 60, 50, 2.25);
        TouchPanel::TouchMoved(1, 70, 50, 2.3);
        TouchPanel::TouchReleased(1, 70, 50, false, 2.31);
    });
    const TouchLocation released = TouchPanel::GetState()[0];
    EXPECT_EQ(released.State(), S::Released);
    EXPECT_EQ(released.Time(), 2.31);
    released.TryGetPreviousLocation(previous);
    EXPECT_EQ(previous.Position().X, 70.0f);
    EXPECT_EQ(previous.Time(), 2.3);

    Event([] { TouchPanel::TouchPressed(2, 1, 1); });
    EXPECT_FALSE(TouchPanel::GetState()[0].HasTime());
    Event([] { TouchPanel::TouchReleased(2, 1, 1, false); });
    // Times are when, not what: equal locations may have been read at different times.
    EXPECT_EQ(TouchLocation(3, S::Moved, Vector2(1, 1), S::Pressed, Vector2(1, 1), 1.0, 0.5),
              TouchLocation(3, S::Moved, Vector2(1, 1), S::Pressed, Vector2(1, 1)));
}

// A reading keeps where and when the first move since the last snapshot took the touch, through to its release;
// the next snapshot forgets it. Moves before the press was seen are kept until a move after it is read.
TEST_F(TouchPanelTest, AReadingKeepsTheFirstMoveSinceTheLastSnapshot) {
    Vector2 at;
    double time = 0.0;
    Event([] {
        TouchPanel::TouchPressed(1, 5, 5, 1.0);
        TouchPanel::TouchMoved(1, 8, 5, 1.1);
        TouchPanel::TouchMoved(1, 9, 5, 1.2);
    });
    const TouchLocation pressed = TouchPanel::GetState()[0];
    EXPECT_EQ(pressed.Position().X, 5.0f);
    ASSERT_TRUE(pressed.TryGetFirstMove(at, time));
    EXPECT_EQ(at.X, 8.0f);
    EXPECT_EQ(time, 1.1);
    ASSERT_TRUE(TouchPanel::GetState()[0].TryGetFirstMove(at, time));
    EXPECT_EQ(time, 1.1);
    Event([] { TouchPanel::TouchMoved(1, 12, 5, 1.3); });
    ASSERT_TRUE(TouchPanel::GetState()[0].TryGetFirstMove(at, time));
    EXPECT_EQ(time, 1.1);
    EXPECT_FALSE(TouchPanel::GetState()[0].TryGetFirstMove(at, time));

    Event([] {
        TouchPanel::TouchMoved(1, 20, 5, 1.5);
        TouchPanel::TouchMoved(1, 40, 5, 1.51);
        TouchPanel::TouchReleased(1, 41, 5, false, 1.52);
    });
    const TouchLocation released = TouchPanel::GetState()[0];
    EXPECT_EQ(released.State(), S::Released);
    ASSERT_TRUE(released.TryGetFirstMove(at, time));
    EXPECT_EQ(at.X, 20.0f);
    EXPECT_EQ(time, 1.5);

    // Moves the host gave no time give none.
    Event([] { TouchPanel::TouchPressed(2, 1, 1); });
    TouchPanel::GetState();
    Event([] { TouchPanel::TouchMoved(2, 3, 1); });
    EXPECT_FALSE(TouchPanel::GetState()[0].TryGetFirstMove(at, time));
    Event([] { TouchPanel::TouchReleased(2, 3, 1, false); });
}

// Every timed move since the last snapshot is kept, in order, through to the release; past MovesKept of them the
// first and the last stay and the ones kept lie as evenly in time as the moves allow: a slow stretch of a move
// every millisecond, then a fast one of a move every 8 ms, keeps moves of both.
TEST_F(TouchPanelTest, AReadingKeepsEachMoveSinceTheLastSnapshot) {
    Event([] { TouchPanel::TouchPressed(1, 0, 0, 1.0); });
    TouchPanel::GetState();
    TouchPanel::GetState();
    Event([] {
        for (int i = 1; i <= 10; ++i) TouchPanel::TouchMoved(1, i, 0, 1.0 + 0.01 * i);
    });
    const TouchLocation moved = TouchPanel::GetState()[0];
    ASSERT_EQ(moved.MoveCount(), 10);
    Vector2 at;
    double time = 0.0;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(moved.TryGetMove(i, at, time));
        EXPECT_EQ(at.X, float(i + 1));
        EXPECT_DOUBLE_EQ(time, 1.0 + 0.01 * (i + 1));
    }
    EXPECT_FALSE(moved.TryGetMove(10, at, time));
    EXPECT_EQ(TouchPanel::GetState()[0].MoveCount(), 0);

    Event([] {
        for (int i = 1; i <= 300; ++i) TouchPanel::TouchMoved(1, 100 + i, 0, 2.0 + 0.001 * i);
        for (int i = 1; i <= 10; ++i) TouchPanel::TouchMoved(1, 400 + 10 * i, 0, 2.3 + 0.008 * i);
        TouchPanel::TouchReleased(1, 500, 0, false, 2.39);
    });
    const TouchLocation released = TouchPanel::GetState()[0];
    ASSERT_EQ(released.MoveCount(), TouchLocation::MovesKept);
    ASSERT_TRUE(released.TryGetFirstMove(at, time));
    EXPECT_EQ(at.X, 101.0f);
    double last = time;
    int fast = 0;
    for (int i = 1; i < released.MoveCount(); ++i) {
        ASSERT_TRUE(released.TryGetMove(i, at, time));
        EXPECT_GT(time, last);
        EXPECT_LE(time - last, 0.02) << "move " << i;
        EXPECT_NEAR(at.X, time < 2.3 ? 100 + (time - 2.0) * 1000 : 400 + (time - 2.3) * 1250, 0.01);
        fast += time > 2.3 ? 1 : 0;
        last = time;
    }
    EXPECT_EQ(at.X, 500.0f);
    EXPECT_GE(fast, 5);
}

TEST_F(TouchPanelTest, TapBetweenSnapshotsIsReportedOnceAsReleased) {
    Event([] {
        TouchPanel::TouchPressed(1, 3, 4);
        TouchPanel::TouchReleased(1, 3, 4, false);
    });
    ExpectSnapshot(TouchPanel::GetState(), {{1, S::Released, 3, 4, S::Pressed}});
    ExpectSnapshot(TouchPanel::GetState(), {});
}

// A mouse lifted and pressed again before a snapshot: the lift is read where it was, the next snapshot shows
// the finger up, and the new press is read in the one after with its time and its moves; a third press waits
// for the second's lift in turn, and so does a press just after a snapshot read a lift. A touch that has ended
// moves no more.
TEST_F(TouchPanelTest, APressOfAnIdWhoseEndIsUnreadIsANewTouchAfterIt) {
    Event([] { TouchPanel::TouchPressed(1, 10, 10, 1.0); });
    TouchPanel::GetState();
    Event([] {
        TouchPanel::TouchReleased(1, 50, 10, false, 1.1);
        TouchPanel::TouchMoved(1, 60, 10, 1.12);
        TouchPanel::TouchPressed(1, 200, 10, 1.15);
        TouchPanel::TouchMoved(1, 190, 10, 1.16);
        TouchPanel::TouchMoved(1, 180, 10, 1.17);
    });
    ExpectSnapshot(TouchPanel::GetState(), {{1, S::Released, 50, 10, S::Moved}});
    ExpectSnapshot(TouchPanel::GetState(), {});
    const TouchCollection pressed = TouchPanel::GetState();
    ExpectSnapshot(pressed, {{1, S::Pressed, 200, 10, S::Invalid}});
    EXPECT_EQ(pressed[0].Time(), 1.15);
    EXPECT_EQ(pressed[0].MoveCount(), 2);
    Event([] {
        TouchPanel::TouchReleased(1, 180, 10, false, 1.18);
        TouchPanel::TouchPressed(1, 300, 10, 1.2);
        TouchPanel::TouchReleased(1, 300, 10, false, 1.21);
        TouchPanel::TouchPressed(1, 400, 10, 1.22);
    });
    ExpectSnapshot(TouchPanel::GetState(), {{1, S::Released, 180, 10, S::Moved}});
    ExpectSnapshot(TouchPanel::GetState(), {});
    ExpectSnapshot(TouchPanel::GetState(), {{1, S::Released, 300, 10, S::Pressed}});
    ExpectSnapshot(TouchPanel::GetState(), {});
    ExpectSnapshot(TouchPanel::GetState(), {{1, S::Pressed, 400, 10, S::Invalid}});
    // Pressed again just after a snapshot read the lift: a snapshot shows the finger up all the same.
    Event([] { TouchPanel::TouchReleased(1, 400, 10, false); });
    ExpectSnapshot(TouchPanel::GetState(), {{1, S::Released, 400, 10, S::Moved}});
    Event([] { TouchPanel::TouchPressed(1, 500, 10); });
    ExpectSnapshot(TouchPanel::GetState(), {});
    ExpectSnapshot(TouchPanel::GetState(), {{1, S::Pressed, 500, 10, S::Invalid}});
    Event([] { TouchPanel::TouchReleased(1, 500, 10, false); });
}

TEST_F(TouchPanelTest, CancelledTouchIsReportedOnceAsInvalid) {
    Event([] { TouchPanel::TouchPressed(2, 1, 1); });
    TouchPanel::GetState();
    Event([] { TouchPanel::TouchReleased(2, 9, 9, true); });
    ExpectSnapshot(TouchPanel::GetState(), {{2, S::Invalid, 9, 9, S::Moved}});
    ExpectSnapshot(TouchPanel::GetState(), {});
}

TEST_F(TouchPanelTest, SixthFingerIsIgnoredAndReleasesCompactTheSet) {
    Event([] {
        for (int id = 1; id <= 6; ++id) TouchPanel::TouchPressed(id, id * 10, 0);
    });
    EXPECT_EQ(TouchPanel::GetState().Count(), 5);
    Event([] {
        TouchPanel::TouchMoved(6, 1, 1);
        TouchPanel::TouchReleased(6, 1, 1, false);
        EXPECT_EQ(TouchPanel::FindTouchIndex(6), -1);
        TouchPanel::TouchReleased(2, 20, 0, false);
    });
    ExpectSnapshot(TouchPanel::GetState(), {{1, S::Moved, 10, 0, S::Pressed},
                                            {2, S::Released, 20, 0, S::Moved},
                                            {3, S::Moved, 30, 0, S::Pressed},
                                            {4, S::Moved, 40, 0, S::Pressed},
                                            {5, S::Moved, 50, 0, S::Pressed}});
    // The released touch left; the last one took its place.
    const TouchCollection after = TouchPanel::GetState();
    ASSERT_EQ(after.Count(), 4);
    EXPECT_EQ(after[1].Id(), 5);
    Event([] {
        EXPECT_EQ(TouchPanel::FindTouchIndex(5), 1);
        for (int id : {1, 3, 4, 5}) TouchPanel::TouchReleased(id, 0, 0, false);
    });
}

TEST_F(TouchPanelTest, MouseFollowsOnlyTheFirstFingerDown) {
    Event([] { TouchPanel::TouchPressed(1, 10, 10); });
    Event([] { TouchPanel::TouchPressed(2, 90, 90); });
    Event([] { TouchPanel::TouchMoved(2, 80, 80); });
    MouseState mouse = Mouse::GetState();
    EXPECT_EQ(mouse.X, 10);
    EXPECT_EQ(mouse.LeftButton, 1);
    Event([] { TouchPanel::TouchMoved(1, 12, 14); });
    mouse = Mouse::GetState();
    EXPECT_EQ(mouse.X, 12);
    EXPECT_EQ(mouse.Y, 14);
    Event([] { TouchPanel::TouchReleased(1, 12, 14, false); });
    EXPECT_EQ(Mouse::GetState().LeftButton, 0);
    // The second finger does not take over; the next press does, even past five touches.
    Event([] { TouchPanel::TouchMoved(2, 70, 70); });
    EXPECT_EQ(Mouse::GetState().X, 12);
    Event([] { TouchPanel::TouchPressed(3, 33, 33); });
    EXPECT_EQ(Mouse::GetState().X, 33);
    // After a cancel the button keeps its pressed value.
    Event([] { TouchPanel::TouchReleased(3, 33, 33, true); });
    EXPECT_EQ(Mouse::GetState().LeftButton, 1);
    mouse = Mouse::GetState();
    EXPECT_EQ(mouse.MiddleButton + mouse.RightButton + mouse.ScrollWheelValue + mouse.XButton1 + mouse.XButton2, 0);
    Event([] { TouchPanel::TouchReleased(2, 0, 0, false); });
    EXPECT_EQ(TouchPanel::GetCapabilities().MaximumTouchCount, 5);
    EXPECT_TRUE(TouchPanel::GetCapabilities().IsConnected);
}

TEST(TouchLocationTest, EqualityHashAndPrevious) {
    const TouchLocation fresh(4, S::Pressed, Vector2(1, 2));
    TouchLocation previous(9, S::Moved, Vector2(7, 7), S::Moved, Vector2(3, 3));
    EXPECT_FALSE(fresh.TryGetPreviousLocation(previous));
    EXPECT_EQ(previous, TouchLocation(4, S::Invalid, Vector2(0, 0)));

    const TouchLocation a(1, S::Moved, Vector2(1.5f, -2), S::Pressed, Vector2(1, 1));
    EXPECT_EQ(a, TouchLocation(1, S::Moved, Vector2(1.5f, -2), S::Pressed, Vector2(1, 1)));
    EXPECT_NE(a, TouchLocation(1, S::Moved, Vector2(1.5f, -2), S::Pressed, Vector2(1, 2)));
    EXPECT_NE(a, TouchLocation(1, S::Moved, Vector2(1.5f, -2), S::Moved, Vector2(1, 1)));
    // 1 + bits(1.5) + bits(-2) + bits(1) + bits(1) + 3 + 2, wrapping.
    const std::uint32_t sum = 1u + 0x3FC00000u + 0xC0000000u + 0x3F800000u + 0x3F800000u + 3u + 2u;
    EXPECT_EQ(a.GetHashCode(), static_cast<std::int32_t>(sum));
    EXPECT_NE(a.ToString().find(Vector2(1.5f, -2).ToString()), std::string::npos);
}

TEST(TouchCollectionTest, ListOperations) {
    TouchCollection c;
    EXPECT_FALSE(c.IsConnected());
    EXPECT_FALSE(c.IsReadOnly());
    for (int id = 0; id < 4; ++id) c.Add(TouchLocation(id, S::Pressed, Vector2(float(id), 0)));
    c.RemoveAt(1);
    ASSERT_EQ(c.Count(), 3);
    EXPECT_EQ(c[1].Id(), 3);
    EXPECT_EQ(c.IndexOf(TouchLocation(2, S::Pressed, Vector2(2, 0))), 2);
    EXPECT_FALSE(c.Contains(TouchLocation(2, S::Moved, Vector2(2, 0))));
    c[0] = TouchLocation(8, S::Moved, Vector2(8, 8));
    TouchLocation found;
    EXPECT_TRUE(c.FindById(8, found));
    EXPECT_EQ(found.Position().X, 8.0f);
    EXPECT_FALSE(c.FindById(1, found));
    EXPECT_EQ(found, TouchLocation());

    EXPECT_THROW((void)c[3], IndexOutOfRangeException);
    EXPECT_THROW((void)c[-1], IndexOutOfRangeException);
    EXPECT_THROW(c.RemoveAt(3), ArgumentOutOfRangeException);
    EXPECT_THROW(c.Insert(0, found), NotSupportedException);
    EXPECT_THROW(c.Remove(found), NotImplementedException);
    c.Add(found);
    c.Add(found);
    EXPECT_THROW(c.Add(found), InvalidOperationException);

    TouchLocation out[6];
    try {
        c.CopyTo(nullptr, 0, 0);
        ADD_FAILURE();
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName, "array");
    }
    try {
        c.CopyTo(out, 6, -1);
        ADD_FAILURE();
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName, "arrayIndex");
    }
    try {
        c.CopyTo(out, 6, 2);
        ADD_FAILURE();
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName, "array");
    }
    c.CopyTo(out, 6, 1);
    EXPECT_EQ(out[1].Id(), 8);
    EXPECT_EQ(out[5], c[4]);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
}

TEST(TouchCollectionTest, EnumeratorWalksACopy) {
    TouchCollection c;
    c.Add(TouchLocation(1, S::Pressed, Vector2()));
    c.Add(TouchLocation(2, S::Pressed, Vector2()));
    auto e = c.GetEnumerator();
    EXPECT_THROW((void)e.Current(), IndexOutOfRangeException);
    c.Clear();  // the enumerator has its own copy
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current().Id(), 1);
    ASSERT_TRUE(e.MoveNext());
    EXPECT_FALSE(e.MoveNext());
    e.Reset();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current().Id(), 1);
}

}  // namespace
