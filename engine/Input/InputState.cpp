#include "engine/Input/InputState.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/MathUtil.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/input/TouchPanel.h"

namespace Quenby::Input {

using Corbel::Framework::Point;
using Corbel::Framework::Vector2;
using Corbel::Framework::Input::Touch::TouchLocation;
using Corbel::Framework::Input::Touch::TouchLocationState;

namespace {

// Toward zero; NaN and values beyond the integer range give 0.
int32_t Truncate(double v) { return std::fabs(v) < 2147483647.0 ? int32_t(v) : 0; }

Point ToPoint(Vector2 v) { return Point(Truncate(v.X), Truncate(v.Y)); }

// The difference of two points, truncated, and its length from the integer components.
Point Difference(Vector2 a, Vector2 b, float& length) {
    Point d(Truncate(double(a.X) - double(b.X)), Truncate(double(a.Y) - double(b.Y)));
    length = float(std::sqrt(double(d.X) * d.X + double(d.Y) * d.Y));
    return d;
}

const Vector2& PointAt(const std::vector<Vector2>& points, int index) {
    if (index < 0 || size_t(index) >= points.size())
        throw Corbel::Framework::ArgumentOutOfRangeException("index", "Index was out of range.");
    return points[size_t(index)];
}

double Distance(Vector2 a, Vector2 b) { return std::hypot(double(a.X) - double(b.X), double(a.Y) - double(b.Y)); }

}  // namespace

InputState::InputState(void* owner) : Owner(owner) {}

void InputState::Update(const Utilities::GameClock& clock) {
    time_ += double(clock.ElapsedSeconds());
    previousPoints_.clear();
    previousDragLength_ = DragLength;
    previousMoveLength_ = MoveLength;
    previousHoldTime_ = HoldTime;
    previousPoints_.insert(previousPoints_.end(), currentPoints_.begin(), currentPoints_.end());
    PreviousMove = Vector2(float(MoveVector.X), float(MoveVector.Y));
    currentPoints_.clear();

    previousTouches_ = touches_;
    touches_ = Corbel::Framework::Input::Touch::TouchPanel::GetState();
    previousKeyboard_ = currentKeyboard_;
    currentKeyboard_ = Corbel::Framework::Input::Keyboard::GetState();

    // A touch pressed and lifted since the last update went down where (and when) the panel kept its press.
    std::optional<StrokeSample> strokeStart;
    for (int i = 0; i < touches_.Count(); ++i) {
        const auto& touch = touches_[i];
        currentPoints_.push_back(touch.Position());
        if (!touch.TryGetPreviousLocation(scratch_)) {
            touchDownPoints_.push_back(touch.Position());
        } else if (touch.State() == TouchLocationState::Released && scratch_.State() == TouchLocationState::Pressed) {
            touchDownPoints_.push_back(scratch_.Position());
            if (i == 0) strokeStart = StrokeSample{scratch_.HasTime() ? scratch_.Time() : time_, scratch_.Position()};
        }
    }
    while (touchDownPoints_.size() > size_t(touches_.Count())) touchDownPoints_.erase(touchDownPoints_.begin());

    if (!currentPoints_.empty()) PrimaryPoint = ToPoint(currentPoints_.front());
    HoldTime = currentPoints_.empty() ? 0.0f : float(double(HoldTime) + double(clock.ElapsedSeconds()));

    const Vector2* movedFrom = previousPoints_.size() == 1 ? &previousPoints_.front()
                               : previousPoints_.empty() && strokeStart ? &strokeStart->Position
                                                                        : nullptr;
    if (currentPoints_.size() == 1 && movedFrom) {
        MoveVector = Difference(currentPoints_.front(), *movedFrom, MoveLength);
    } else {
        MoveVector = Point(0, 0);
        MoveLength = 0.0f;
    }
    swipeSpeed_ = 0.0f;
    SwipeVector = Vector2(0.0f, 0.0f);
    if (currentPoints_.size() == 1) {
        FollowStroke(touches_[0], strokeStart ? &*strokeStart : nullptr);
    } else {
        if (currentPoints_.empty() && previousPoints_.size() == 1 && !stroke_.empty()) JudgeLiftedStroke();
        stroke_.clear();
    }
    if (currentPoints_.size() == 1 && touchDownPoints_.size() == 1) {
        DragVector = Difference(currentPoints_.front(), touchDownPoints_.front(), DragLength);
    } else {
        DragVector = Point(0, 0);
        DragLength = 0.0f;
    }
}

void InputState::FollowStroke(const TouchLocation& touch, const StrokeSample* pressedAt) {
    // Judged by the times the host took the readings where it gave them, else by the updates that saw them.
    const bool timed = touch.HasTime();
    const double seen = timed ? touch.Time() : time_;
    // The finger reached where it is read when it was read, or before when this reading left it where it was.
    TouchLocation before;
    const bool hasBefore = touch.TryGetPreviousLocation(before);
    const bool stayed = timed && hasBefore && before.HasTime() && before.Position() == touch.Position();
    const double reached = stayed ? before.Time() : seen;
    if (stroke_.empty() || touch.Id() != strokeId_ || previousPoints_.size() != 1 || timed != strokeTimed_) {
        stroke_.clear();
        strokeId_ = touch.Id();
        strokeTimed_ = timed;
        if (pressedAt) stroke_.push_back({timed ? pressedAt->Time : time_, pressedAt->Position});
    }
    // Where the finger got to, and when; where it went on to at the same moment, that place.
    auto reach = [this](double when, Vector2 at) {
        StrokeSample& last = stroke_.back();
        if (at == last.Position) return;
        if (stroke_.size() > 1 && when <= last.Time)
            last.Position = at;
        else
            stroke_.push_back({std::max(when, last.Time), at});
    };
    // Each move since the last reading, where and when the host took it: however long a frame, the stroke is
    // the path the finger took. A reading that still holds the finger at its press point leaves the moves made
    // before the press was seen to the next one.
    const bool atPress = touch.State() == TouchLocationState::Pressed ||
                         (touch.State() == TouchLocationState::Moved && hasBefore &&
                          before.State() == TouchLocationState::Pressed);
    if (timed && !atPress && !stroke_.empty()) {
        Vector2 at;
        double when = TouchLocation::NoTime;
        for (int i = 0; touch.TryGetMove(i, at, when); ++i) reach(when, at);
    }
    if (stroke_.empty())
        stroke_.push_back({reached, touch.Position()});
    else
        reach(reached, touch.Position());
    strokeSeen_ = std::max(seen, stroke_.back().Time);
    // Only the last stretch is judged: what lies well before it goes.
    const double keep = double(SwipeTime) + 2.0 * double(TouchGapTime);
    size_t gone = 0;
    while (stroke_.size() - gone > 2 && stroke_[gone + 1].Time < strokeSeen_ - keep) ++gone;
    stroke_.erase(stroke_.begin(), stroke_.begin() + std::ptrdiff_t(gone));
}

// When the move into reading i (of two or more) began. Between two readings the finger moved evenly over the last
// stretch of the time between them, as long as the readings came while it moved: no longer than the time between
// the readings next to them, nor than the longest gap. So the first move after a rest was made as the rest ended,
// not over the rest.
double InputState::MoveStart(size_t i) const {
    const StrokeSample& to = stroke_[i];
    const StrokeSample& from = stroke_[i - 1];
    double took = std::min(to.Time - from.Time, double(TouchGapTime));
    auto within = [&took](double gap) {
        if (gap > 0.0) took = std::min(took, gap);
    };
    if (i > 1) within(from.Time - stroke_[i - 2].Time);
    if (i + 1 < stroke_.size()) within(stroke_[i + 1].Time - to.Time);
    return to.Time - std::max(took, 0.0);
}

// Where the finger was at that time.
InputState::Vector2 InputState::StrokeAt(double time) const {
    if (time <= stroke_.front().Time) return stroke_.front().Position;
    for (size_t i = 1; i < stroke_.size(); ++i) {
        const StrokeSample& to = stroke_[i];
        if (time >= to.Time) continue;
        const StrokeSample& from = stroke_[i - 1];
        const double moveStart = MoveStart(i), took = to.Time - moveStart;
        if (time <= moveStart || took <= 0.0) return from.Position;
        const double f = (time - moveStart) / took;
        return Vector2(float(double(from.Position.X) + (double(to.Position.X) - double(from.Position.X)) * f),
                       float(double(from.Position.Y) + (double(to.Position.Y) - double(from.Position.Y)) * f));
    }
    return stroke_.back().Position;
}

// The stroke's last stretch, ending where its last movement ended when the lift came soon after that (the
// updates between saw no new reading), else at the lift; and starting no earlier than the end of the stroke's last
// rest, so that a flick after a rest is judged by its own moves, as the same flick without the rest is.
void InputState::JudgeLiftedStroke() {
    const StrokeSample& last = stroke_.back();
    const double end = strokeSeen_ - last.Time <= double(TouchGapTime) ? last.Time : strokeSeen_;
    double start = std::max(end - double(SwipeTime), stroke_.front().Time);
    for (size_t i = stroke_.size() - 1; i >= 1 && stroke_[i].Time > start; --i)
        if (const double moveStart = MoveStart(i); moveStart - stroke_[i - 1].Time >= double(RestTime)) {
            start = std::max(start, moveStart);
            break;
        }
    const Vector2 from = StrokeAt(start);
    const double dx = double(last.Position.X) - double(from.X), dy = double(last.Position.Y) - double(from.Y);
    SwipeVector = Vector2(float(dx), float(dy));
    // A stroke seen in one reading took at least one update.
    const double duration = std::max(end - start, 1.0 / 60.0);
    swipeSpeed_ = float(std::hypot(dx, dy) / duration);
}

Point InputState::GetTouchPoint(int index) const { return ToPoint(PointAt(currentPoints_, index)); }

Point InputState::GetTouchDownPoint(int index) const { return ToPoint(PointAt(touchDownPoints_, index)); }

std::vector<InputState::Keys> InputState::GetReleasedKeys() const {
    std::vector<Keys> released;
    for (Keys key : previousKeyboard_.GetPressedKeys())
        if (IsKeyReleased(key)) released.push_back(key);
    return released;
}

std::vector<InputState::Keys> InputState::GetPressedKeys() const {
    std::vector<Keys> pressed;
    for (Keys key : currentKeyboard_.GetPressedKeys())
        if (IsNewKeyPress(key)) pressed.push_back(key);
    return pressed;
}

InputState::Rectangle InputState::ScreenRectangle() { return Rectangle(0, 0, Display::Screen::Width, Display::Screen::Height); }

bool InputState::IsTouchDownIn(const Rectangle& rect) const {
    for (const Vector2& p : currentPoints_)
        if (rect.Contains(ToPoint(p))) return true;
    return false;
}

bool InputState::IsTouchDown() const { return IsTouchDownIn(ScreenRectangle()); }

bool InputState::IsTouchReleased() const { return ReleasedAfterTouch(); }

bool InputState::IsTapIn(const Rectangle& rect) const {
    return ReleasedAfterTouch() &&
           double(previousDragLength_) < double(TapDistance) * double(Platform::DeviceInfo::DisplayScale) &&
           rect.Contains(ToPoint(previousPoints_.front()));
}

bool InputState::IsTap() const { return IsTapIn(ScreenRectangle()); }

bool InputState::IsSwipe() const {
    return currentPoints_.empty() && previousPoints_.size() == 1 && swipeSpeed_ > SwipeSpeed;
}

bool InputState::IsSwipeOutside(const Rectangle& rect) const {
    return IsSwipe() && !rect.Contains(ToPoint(previousPoints_.front()));
}

bool InputState::UpdatePinch() {
    if (currentPoints_.size() != 2) return false;
    double distance = Distance(currentPoints_[0], currentPoints_[1]);
    if (previousPoints_.size() < 2) pinchStartDistance_ = float(distance);
    // Two fingers that came down on one point have no scale to measure against.
    PinchScale = pinchStartDistance_ > 0.0f ? float(std::sqrt(distance / double(pinchStartDistance_))) : 1.0f;
    return true;
}

bool InputState::UpdateRotation() {
    if (currentPoints_.size() != 2) return false;
    Vector2 line = Vector2::Normalize(Vector2::Subtract(currentPoints_[0], currentPoints_[1]));
    float angle = Utilities::MathUtil::AngleOf(line);
    if (std::isnan(angle)) angle = rotationStart_;  // both fingers on one point
    if (previousPoints_.size() < 2) rotationStart_ = angle;
    RotationDelta = float(double(angle) - double(rotationStart_));
    return true;
}

void InputState::DrawTouchMarker(Corbel::Framework::Graphics::SpriteBatch& batch) const {
    Vector2 at(float(PrimaryPoint.X), float(PrimaryPoint.Y));
    if (IsTouchDown()) {
        if (Content::ContentCache::LargeMarker)
            batch.Draw(Content::ContentCache::LargeMarker, Vector2::Subtract(at, Vector2(5.0f, 5.0f)), Corbel::Framework::Color::White);
    } else if (Content::ContentCache::SmallMarker) {
        batch.Draw(Content::ContentCache::SmallMarker, Vector2::Subtract(at, Vector2(2.5f, 2.5f)), Corbel::Framework::Color::White);
    }
}

}  // namespace Quenby::Input
