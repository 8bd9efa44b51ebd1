#pragma once
// A flag that toggles each time more than its interval has passed; the excess time is dropped.
namespace Quenby::Utilities {
class GameClock;
}

namespace ZellCore {

class BlinkTimer {
public:
    explicit BlinkTimer(float interval) : Interval(interval) {}

    bool GetState() const { return State; }
    void SetState(bool value) { State = value; }
    float GetInterval() const { return Interval; }
    void SetInterval(float value) { Interval = value; }
    void DivideInterval(float x) { Interval = Interval / x; }
    void MultiplyInterval(float x) { Interval = Interval * x; }
    void Update(const Quenby::Utilities::GameClock& clock);

    float Elapsed = 0.0f;
    bool State = false;
    float Interval;
};

}  // namespace ZellCore
