#pragma once
// A control: a view that tracks a touch and sends actions to its targets for control events (touch down,
// touch up inside, value changed, editing events). Targets are callbacks, kept in the order added.
#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace Platform::UI {

// The platform's control event bits.
enum ControlEvents : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
    ControlEventAllTouchEvents = 0x00000FFFu,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

// The platform's state bits.
enum ControlState : unsigned { ControlStateNormal = 0, ControlStateHighlighted = 1, ControlStateDisabled = 2, ControlStateSelected = 4 };

class Control : public View {
public:
    using Action = std::function<void(Control& sender, unsigned events)>;
    explicit Control(Rect frame = {});

    // Returns an id for RemoveTarget.
    int AddTarget(Action action, unsigned events);
    void RemoveTarget(int id);
    // Calls every target registered for any of the events, in the order added.
    void SendActionsForControlEvents(unsigned events);

    bool IsEnabled() const { return enabled_; }
    virtual void SetEnabled(bool on);
    bool IsHighlighted() const { return highlighted_; }
    virtual void SetHighlighted(bool on);
    bool IsSelected() const { return selected_; }
    virtual void SetSelected(bool on);
    unsigned State() const;
    bool IsTracking() const { return tracking_; }

    // A disabled control takes no touches.
    View* HitTest(Point p, const Event* event) override;
    void TouchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void TouchesMoved(const std::vector<Touch>& touches, const Event& event) override;
    void TouchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void TouchesCancelled(const std::vector<Touch>& touches, const Event& event) override;
    const char* ClassName() const override { return "UIControl"; }

private:
    struct Target {
        int Id;
        Action Call;
        unsigned Events;
    };
    std::vector<Target> targets_;
    int nextId_ = 1;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool selected_ = false;
    bool tracking_ = false;
    bool inside_ = false;
};

}  // namespace Platform::UI
