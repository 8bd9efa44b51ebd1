/*
 * Keeps the state that level objects share and answers their first contact. GetBounds stores a
 * rectangle and an area, and the view test reads that stored copy, so a move, a new scale or a new
 * texture counts there only after GetBounds has run again. The hit flag lets OnHit through once
 * until something clears it. Properties stay in the order in which they were first set, which is
 * also the order of their text.
 */
#include "scene/Objects/LevelObject.h"

#include <algorithm>
#include <cmath>

#include "engine/Physics/UnitConverter.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/Parser.h"
#include "engine/Utilities/RoundedText.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "physics/dynamics/Body.h"

namespace Quenby::Objects {

using Utilities::TruncateToInt;

LevelObject::LevelObject(PhysicsWorld* world, Vector2 simPosition) : PhysicsObject(world, simPosition) {}

bool LevelObject::OnCollision(Fixture*, Fixture*, Contact*) {
    // Only the first contact since the flag was cleared can be refused; later ones are accepted at
    // once. The flag goes up before OnHit, so an OnHit that clears it is ready for another
    // contact.
    if (hit) return true;
    hit = true;
    OnHit();
    if (refusesContacts) {
        contactRefused = true;
        return false;
    }
    return true;
}

void LevelObject::RegisterCollisionHandler() {
    if (!body) return;
    // Set on each call, ahead of the early return, so a body that is already hooked still gets the
    // current tag.
    body->UserData = tag;
    // A drop in the editor registers again; a second handler would answer true after the first
    // refused, and the event keeps the last answer.
    if (hookedBody == body) return;
    hookedBody = body;
    PhysicsObject::RegisterCollisionHandler();
}

std::string LevelObject::GetPositionText() const {
    const Vector2 p = GetPosition();
    // In the default rounding mode halves go to the even neighbour: 2.5 is written as 2 and 3.5 as
    // 4.
    return std::to_string(TruncateToInt(std::nearbyint(p.X))) + Utilities::Parser::Separator +
           std::to_string(TruncateToInt(std::nearbyint(p.Y)));
}

void LevelObject::Draw(SpriteBatch& batch) {
    if (!texture) return;
    batch.Draw(texture, GetPosition(), std::nullopt, tint * alpha, rotation, origin,
               Platform::DeviceInfo::DisplayScale * scale, static_cast<Corbel::Framework::SpriteEffects>(effects), 0.0f);
}

void LevelObject::SetProperty(const std::string& key, float value) {
    auto it = std::find_if(properties.begin(), properties.end(), [&](const auto& p) { return p.first == key; });
    if (it == properties.end()) properties.emplace_back(key, value);
    else it->second = value;
}

float LevelObject::GetProperty(const std::string& key) const {
    auto it = std::find_if(properties.begin(), properties.end(), [&](const auto& p) { return p.first == key; });
    if (it == properties.end()) throw Corbel::Framework::KeyNotFoundException("No property '" + key + "'.");
    return it->second;
}

std::vector<std::string> LevelObject::GetPropertyKeys() const {
    std::vector<std::string> keys;
    for (const auto& p : properties) keys.push_back(p.first);
    return keys;
}

std::string LevelObject::GetPropertiesText() const {
    std::string text;
    for (const auto& [key, value] : properties) text += " " + key + " " + Utilities::RoundedText(value, 4);
    return text;
}

float LevelObject::GetScaledHalfWidth() const { return origin.X * Platform::DeviceInfo::DisplayScale; }

void LevelObject::SetTagIndex(int32_t index) {
    if (tag) tag->Code = index;
}

void LevelObject::GetBounds() {
    const Vector2 p = GetPosition();
    const float w = texture ? static_cast<float>(texture->Width()) : 0.0f;
    const float h = texture ? static_cast<float>(texture->Height()) : 0.0f;
    // With a position of 100, an origin of 32 and a scale of 0.5 the left edge is 84, and a
    // texture 64 wide gives a width of 32. Without a texture the size and the area are 0.
    bounds = Rectangle(TruncateToInt(p.X - origin.X * scale), TruncateToInt(p.Y - origin.Y * scale),
                       TruncateToInt(scale * w), TruncateToInt(scale * h));
    area = bounds.Width * bounds.Height;
}

void LevelObject::SetPosition(Vector2 displayPosition) {
    StartPosition = Physics::UnitConverter::ToSimUnits(displayPosition);
    PhysicsObject::SetPosition(StartPosition);
}

void LevelObject::ResetState() {
    // Position, properties and refusesContacts survive a reset.
    alpha = 1.0f;
    tint = Corbel::Framework::Color::White;
    held = hit = contactRefused = false;
}

}  // namespace Quenby::Objects
