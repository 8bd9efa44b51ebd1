#pragma once
// A rectangle of the level in which the camera takes the zone's zoom.
#include <string>

#include "engine/Utilities/RectangleF.h"

namespace Quenby::LayerSystem {

class ZoomZone {
public:
    ZoomZone(Utilities::RectangleF rectangle, float zoom) : Rectangle(rectangle), Zoom(zoom) {}

    void IncreaseZoom();
    void DecreaseZoom();
    // The rectangle's text form and the zoom: the zone's record.
    std::string ToString() const;

    Utilities::RectangleF Rectangle;
    float Zoom;
};

}  // namespace Quenby::LayerSystem
