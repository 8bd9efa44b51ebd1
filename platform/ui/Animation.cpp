/*
 * Keeps begin/commit animation blocks and computes the values shown while they run. Record adds a
 * property change to the innermost open block's pending list; Commit moves that list to the
 * running flights under one shared Group with a start, an end and an end timer. Nothing is stepped
 * per frame: Presentation derives the shown value from the clock whenever it is asked. A group
 * ends through EndGroup, by its timer or after losing its last flight, and that is where the
 * did-stop callback runs. All of it lives in one unlocked global state, so calls belong on the
 * main run loop's thread.
 */
#include "platform/ui/Animation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/ui/View.h"

namespace Platform::UI {

namespace {

constexpr double Pi = 3.14159265358979323846;

struct Settings {
    std::string Name;
    void* Context = nullptr;
    double Duration = Animation::DefaultDuration;
    double Delay = 0;
    AnimationCurve Curve = AnimationCurve::EaseInOut;
    bool FromCurrent = false;
    Animation::DidStop Stop;
};

// Live counts the group's flights still in running. Cut is set once any of them is lost and makes
// the callback report finished false. Ended keeps the callback from running twice.
struct Group {
    Settings S;
    int64_t Start = 0, End = 0;
    int Live = 0;
    bool Cut = false;
    bool Ended = false;
    RunLoop::TimerId Timer = 0;
};

// One property of one view on its way. Target is only compared, never dereferenced, so a view must
// call Forget before its address can be reused.
struct Flight {
    const View* Target;
    int Prop;
    float From[6], To[6];
    int Count;
    std::shared_ptr<Group> Owner;  // null while the block is open
};

struct State {
    // open and pending grow and shrink together: the last entry of each belongs to the innermost
    // block.
    std::vector<Settings> open;
    std::vector<std::vector<Flight>> pending;  // per open block
    std::vector<Flight> running;
    std::vector<std::shared_ptr<Group>> groups;
    bool enabled = true;
};

// Never destroyed: views that go away at exit still look their animations up.
State& S() {
    static auto* s = new State();
    return *s;
}

// At t = 0.25 Linear gives 0.25, EaseIn 0.0625, EaseOut 0.4375 and EaseInOut 0.15625. The clamp
// holds the final value when the end timer fires late.
double Ease(AnimationCurve c, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (c) {
    case AnimationCurve::Linear: return t;
    case AnimationCurve::EaseIn: return t * t;
    case AnimationCurve::EaseOut: return 1 - (1 - t) * (1 - t);
    default: return t * t * (3 - 2 * t);
    }
}

// Callers pass a shared_ptr of their own, since the group is erased from the list here while still
// in use.
void EndGroup(const std::shared_ptr<Group>& g, bool finished) {
    if (g->Ended) return;
    g->Ended = true;
    if (g->Timer) RunLoop::Main().Invalidate(g->Timer);
    g->Timer = 0;
    auto& st = S();
    std::erase_if(st.running, [&](const Flight& f) { return f.Owner == g; });
    std::erase(st.groups, g);
    // Runs last, when the lists no longer hold the group, so the callback may begin and commit new
    // blocks and RunningCount no longer includes this one.
    if (g->S.Stop) {
        Animation::DidStop stop = g->S.Stop;
        stop(g->S.Name, finished, g->S.Context);
    }
}

// A group that lost its last property ends on the next turn of the run loop.
void LoseProperty(const std::shared_ptr<Group>& g) {
    g->Cut = true;
    // With flights left, the group keeps its original end timer and ends on time, but with
    // finished false.
    if (--g->Live > 0 || g->Ended) return;
    if (g->Timer) RunLoop::Main().Invalidate(g->Timer);
    std::weak_ptr<Group> weak = g;
    // Ending directly would erase from running while Commit is still iterating over it, and would
    // run a callback in the middle of that loop.
    g->Timer = RunLoop::Main().PerformAfter(0, [weak] {
        if (auto group = weak.lock()) {
            group->Timer = 0;
            EndGroup(group, false);
        }
    });
}

// Transforms decomposed into rotation, scales, shear and translation.
struct Parts {
    double Angle, Sx, Sy, K, Tx, Ty;
};

// The first axis gives angle and Sx; the second, turned back by that angle, gives shear K and Sy.
// {0, 2, -3, 0, 0, 0} becomes a quarter turn with Sx 2, Sy 3 and K 0. A mirrored matrix shows up
// as a negative Sy.
Parts Decompose(const float* m) {
    Parts p;
    p.Sx = std::hypot(double(m[0]), double(m[1]));
    p.Angle = p.Sx > 0 ? std::atan2(double(m[1]), double(m[0])) : 0;
    const double c = std::cos(p.Angle), s = std::sin(p.Angle);
    p.K = m[2] * c + m[3] * s;
    p.Sy = -m[2] * s + m[3] * c;
    p.Tx = m[4], p.Ty = m[5];
    return p;
}

void Interpolate(const Flight& f, double e, float* out, bool isTransform) {
    // Blending the matrix entries directly would collapse the picture: halfway through a half
    // turn, 1 and -1 average to 0.
    if (isTransform && f.Count == 6) {
        Parts a = Decompose(f.From), b = Decompose(f.To);
        // Brought into the range -Pi to Pi to turn the shorter way. From 170 to -170 degrees the
        // difference is -340, which becomes 20.
        double turn = b.Angle - a.Angle;
        while (turn > Pi) turn -= 2 * Pi;
        while (turn < -Pi) turn += 2 * Pi;
        const double angle = a.Angle + turn * e;
        const double sx = a.Sx + (b.Sx - a.Sx) * e, sy = a.Sy + (b.Sy - a.Sy) * e, k = a.K + (b.K - a.K) * e;
        const double c = std::cos(angle), s = std::sin(angle);
        out[0] = float(sx * c), out[1] = float(sx * s);
        out[2] = float(k * c - sy * s), out[3] = float(k * s + sy * c);
        out[4] = float(a.Tx + (b.Tx - a.Tx) * e), out[5] = float(a.Ty + (b.Ty - a.Ty) * e);
        return;
    }
    for (int i = 0; i < f.Count; ++i) out[i] = float(f.From[i] + (double(f.To[i]) - f.From[i]) * e);
}

}  // namespace

void Animation::Begin(const std::string& animationId, void* context) {
    Settings s;
    s.Name = animationId;
    s.Context = context;
    S().open.push_back(std::move(s));
    S().pending.emplace_back();
}

void Animation::SetDuration(double seconds) {
    // Like the other setters, does nothing without an open block. Negative, infinite and NaN
    // values become 0.
    if (!S().open.empty()) S().open.back().Duration = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0;
}
void Animation::SetDelay(double seconds) {
    if (!S().open.empty()) S().open.back().Delay = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0;
}
void Animation::SetCurve(AnimationCurve curve) {
    if (!S().open.empty()) S().open.back().Curve = curve;
}
void Animation::SetBeginsFromCurrentState(bool on) {
    if (!S().open.empty()) S().open.back().FromCurrent = on;
}
void Animation::SetDelegate(DidStop didStop) {
    if (!S().open.empty()) S().open.back().Stop = std::move(didStop);
}
void Animation::SetAnimationsEnabled(bool on) { S().enabled = on; }
bool Animation::AreAnimationsEnabled() { return S().enabled; }
bool Animation::InBlock() { return !S().open.empty(); }
// True during a block's delay as well, but false for a block that changed nothing, though
// RunningCount counts that one.
bool Animation::IsAnimating() { return !S().running.empty(); }
size_t Animation::RunningCount() { return S().groups.size(); }

bool Animation::IsAnimating(const View* view) {
    return std::any_of(S().running.begin(), S().running.end(), [view](const Flight& f) { return f.Target == view; });
}

void Animation::Commit() {
    auto& st = S();
    if (st.open.empty()) return;
    auto group = std::make_shared<Group>();
    group->S = std::move(st.open.back());
    std::vector<Flight> flights = std::move(st.pending.back());
    st.open.pop_back();
    st.pending.pop_back();
    const int64_t now = HostClock::NowTicks();
    group->Start = now + int64_t(std::llround(group->S.Delay * HostClock::TicksPerSecond));
    group->End = group->Start + int64_t(std::llround(group->S.Duration * HostClock::TicksPerSecond));
    for (Flight& f : flights) {
        // A running flight of the same property is taken over.
        for (auto it = st.running.begin(); it != st.running.end();) {
            if (it->Target == f.Target && it->Prop == f.Prop) {
                // Copied before the erase, which destroys the flight holding it. The takeover
                // happens at commit even if the new block has a delay; until its start the new
                // flight shows its From values.
                auto owner = it->Owner;
                it = st.running.erase(it);
                LoseProperty(owner);
            } else {
                ++it;
            }
        }
        f.Owner = group;
        st.running.push_back(f);
        ++group->Live;
    }
    // Done for an empty block too, so that its callback still comes after delay plus duration.
    st.groups.push_back(group);
    std::weak_ptr<Group> weak = group;
    group->Timer = RunLoop::Main().PerformAfter(group->End - now, [weak] {
        if (auto g = weak.lock()) {
            g->Timer = 0;
            EndGroup(g, !g->Cut);
        }
    });
}

// False means nothing was recorded, and the change is not animated.
bool Animation::Record(View* view, Property property, const float* from, const float* to, int count) {
    auto& st = S();
    if (st.open.empty() || !st.enabled || count > MaxValues) return false;
    auto& list = st.pending.back();
    // A second change of the same property in one block replaces the first, so each property has
    // at most one flight per block.
    std::erase_if(list, [&](const Flight& f) { return f.Target == view && f.Prop == int(property); });
    Flight f{view, int(property), {}, {}, count, nullptr};
    std::copy(from, from + count, f.From);
    std::copy(to, to + count, f.To);
    list.push_back(f);
    return true;
}

bool Animation::Presentation(const View* view, Property property, float* out, int count) {
    const auto& st = S();
    for (const Flight& f : st.running) {
        if (f.Target != view || f.Prop != int(property) || f.Count != count) continue;
        const Group& g = *f.Owner;
        const int64_t now = HostClock::NowTicks();
        // With start 100, end 300 and now 150, t is 0.25; EaseInOut makes that 0.15625, so an
        // alpha going from 1 to 0 shows as 0.84375. A zero duration jumps to 1, but the next line
        // still holds it at 0 during the delay.
        double t = g.End > g.Start ? double(now - g.Start) / double(g.End - g.Start) : 1.0;
        if (now < g.Start) t = 0;
        Interpolate(f, Ease(g.S.Curve, t), out, f.Prop == int(Property::Transform));
        return true;
    }
    return false;
}

void Animation::Forget(const View* view) {
    auto& st = S();
    for (auto& list : st.pending) std::erase_if(list, [view](const Flight& f) { return f.Target == view; });
    // Holds one entry per flight: a group animating both alpha and centre of this view is listed
    // twice, so Live drops by 2.
    std::vector<std::shared_ptr<Group>> losers;
    for (auto it = st.running.begin(); it != st.running.end();) {
        if (it->Target == view) {
            losers.push_back(it->Owner);
            it = st.running.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& g : losers) LoseProperty(g);
}

void Animation::Reset() {
    auto& st = S();
    for (auto& g : st.groups)
        if (g->Timer) RunLoop::Main().Invalidate(g->Timer);
    // Also turns animations on again, as enabled starts out true.
    st = State{};
}

}  // namespace Platform::UI
