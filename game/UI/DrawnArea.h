#pragma once
// The screen area a texture covers when drawn with its origin at a point and at a scale.
#include "engine/Utilities/RectangleF.h"
#include "framework/graphics/Texture2D.h"
#include "framework/math/Vector2.h"

namespace ZellCore::UI {

inline Quenby::Utilities::RectangleF DrawnArea(const Corbel::Framework::Graphics::Texture2D* texture,
                                               Corbel::Framework::Vector2 at, Corbel::Framework::Vector2 origin,
                                               float scale = 1.0f) {
    if (!texture) return Quenby::Utilities::RectangleF::CreateEmpty();
    return Quenby::Utilities::RectangleF(at.X - origin.X * scale, at.Y - origin.Y * scale, float(texture->Width()) * scale,
                                         float(texture->Height()) * scale);
}

}  // namespace ZellCore::UI
