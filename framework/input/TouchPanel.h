#pragma once
// The live touches (at most five), fed by the game view and read once per update as a snapshot
// in which every touch is seen pressed once and released once.
#include "framework/graphics/DisplayOrientation.h"
#include "framework/input/TouchCollection.h"

#include <cstdint>
#include <mutex>
#include <optional>

namespace Corbel::Framework::Input::Touch {

struct TouchPanelCapabilities {
    bool IsConnected = false;
    std::int32_t MaximumTouchCount = 0;
};

class TouchPanel {
public:
    // Held by the view for all touches of one event, and by the snapshot readers while they copy.
    inline static std::mutex TouchLock;

    // Published by the graphics device; not used here.
    inline static std::int32_t DisplayWidth = 0;
    inline static std::int32_t DisplayHeight = 0;
    inline static ::Corbel::Framework::DisplayOrientation DisplayOrientation =
        ::Corbel::Framework::DisplayOrientation::Default;

    // The live touches, then advanced: pressed become moved, released and cancelled ones go.
    static TouchCollection GetState();
    static TouchPanelCapabilities GetCapabilities() { return {true, TouchCollection::kCapacity}; }

    // Entry points for the view; the caller holds TouchLock. time: when the host took the event (seconds on its
    // clock), kept with the reading it makes; a press keeps its time as it keeps its position.
    static void TouchPressed(int id, int x, int y, double time = TouchLocation::NoTime);
    static void TouchMoved(int id, int x, int y, double time = TouchLocation::NoTime);
    static void TouchReleased(int id, int x, int y, bool cancelled, double time = TouchLocation::NoTime);
    // Index of the live touch with that id, or -1. The caller holds TouchLock.
    static int FindTouchIndex(int id);

private:
    static TouchCollection live_;
    static std::optional<int> primary_;
};

}  // namespace Corbel::Framework::Input::Touch
