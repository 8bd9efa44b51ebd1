#pragma once
// The live touches (at most five), fed by the game view and read once per update as a snapshot
// in which every touch is seen pressed once and released once.
#include "framework/graphics/DisplayOrientation.h"
#include "framework/input/TouchCollection.h"

#include <array>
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
    // clock), kept with the reading it makes; a press keeps its time as it keeps its position. A press of an id
    // whose touch has ended, that end unread or read by the last snapshot (a mouse pressed again soon), is a new
    // touch that waits, with its moves and its release, until a snapshot after the end has shown the finger up;
    // a touch that has ended moves no more.
    static void TouchPressed(int id, int x, int y, double time = TouchLocation::NoTime);
    static void TouchMoved(int id, int x, int y, double time = TouchLocation::NoTime);
    static void TouchReleased(int id, int x, int y, bool cancelled, double time = TouchLocation::NoTime);
    // Index of the live touch with that id, or -1. The caller holds TouchLock.
    static int FindTouchIndex(int id);

private:
    // The waiting touch of that id, the last one pressed; null when none.
    static TouchLocation* FindWaiting(int id);
    static void Move(TouchLocation& touch, int x, int y, double time);
    static void Release(TouchLocation& touch, int x, int y, bool cancelled, double time);

    static TouchCollection live_;
    static std::optional<int> primary_;
    // Presses waiting for their id's earlier touch to be read, oldest first, and the ids of the touches whose
    // end the last snapshot read (a press of one waits for a snapshot without it).
    static std::array<TouchLocation, TouchCollection::kCapacity> waiting_;
    static int waitingCount_;
    static std::array<int, TouchCollection::kCapacity> ended_;
    static int endedCount_;
};

}  // namespace Corbel::Framework::Input::Touch
