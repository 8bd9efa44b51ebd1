/*
 * Steps a zone's zoom by 0.05 and writes the zone as record text.
 */
#include "scene/LayerSystem/ZoomZone.h"

#include <cmath>

#include "scene/LayerSystem/RecordText.h"

namespace Quenby::LayerSystem {

namespace {
// Rounding after each step keeps float error from building up: 1.0 becomes 1.05, then 1.1.
float RoundToHundredths(double value) { return static_cast<float>(std::nearbyint(value * 100.0) / 100.0); }
}  // namespace

void ZoomZone::IncreaseZoom() { Zoom = RoundToHundredths(static_cast<double>(Zoom) + 0.05); }

void ZoomZone::DecreaseZoom() { Zoom = RoundToHundredths(static_cast<double>(Zoom) - 0.05); }

std::string ZoomZone::ToString() const { return Rectangle.ToString() + " " + FloatText(Zoom); }

}  // namespace Quenby::LayerSystem
