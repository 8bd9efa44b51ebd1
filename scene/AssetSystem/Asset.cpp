/*
 * Turns a sprite's position, scale, rotation and texture size into the integer bounds it is filed
 * by, draws it, and converts it to and from one level record. An asset starts without a texture;
 * SetTexture supplies its size, centre and corner angles, then calls SetPosition, which builds the
 * bounds from the corner offsets. The placement fields are public, and writing one directly leaves
 * the bounds as they were until SetPosition runs again.
 */
#include "scene/AssetSystem/Asset.h"

#include <array>
#include <cmath>
#include <limits>

#include "engine/Content/ContentCache.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/MathUtil.h"
#include "engine/Utilities/Parser.h"
#include "engine/Utilities/RoundedText.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "scene/LayerSystem/LevelFormat.h"
#include "scene/LayerSystem/RecordText.h"

namespace Quenby::AssetSystem {

using Utilities::Parser;
using Utilities::RoundedText;
using Utilities::TruncateToInt;
namespace Format = LayerSystem::LevelFormat;

Asset::Asset(float x, float y, float scaleX, float scaleY, float rotation, int32_t effects)
    : Position(x, y), Scale(scaleX, scaleY), Rotation(rotation), Color(Corbel::Framework::Color::White),
      Effects(effects), Id(NextId++) {}

// The field order must match ToRecordText. The result has no texture yet, so its bounds mean
// nothing until SetTexture has run.
std::shared_ptr<Asset> Asset::FromRecord(const std::vector<std::string>& fields, size_t first) {
    using LayerSystem::FieldAt;
    using LayerSystem::RecordFloat;
    const float x = RecordFloat(FieldAt(fields, first, "x"), "x");
    const float y = RecordFloat(FieldAt(fields, first + 1, "y"), "y");
    const Vector2 scale = LayerSystem::RecordScale(FieldAt(fields, first + 2, "scale"), "scale");
    const float rotation = RecordFloat(FieldAt(fields, first + 3, "rotation"), "rotation");
    const int32_t effects = Parser::ParseInt(FieldAt(fields, first + 4, "effects"));
    return std::make_shared<Asset>(x, y, scale.X, scale.Y, rotation, effects);
}

void Asset::LoadTexture(Content::ContentCache& content, const std::string& contentName) {
    SetTexture(content.Load<Texture2D>(contentName, Content::CachePriority::Shared), contentName);
}

namespace {

// The angles of a texture's corners seen from its origin. They follow from its size alone, and the assets of one
// texture come one after another, so the last size's are kept.
std::array<float, 4> CornerAnglesOf(int32_t width, int32_t height, Asset::Vector2 origin) {
    struct Kept {
        int32_t width = 0, height = 0;
        std::array<float, 4> angles{};
    };
    thread_local Kept kept;
    if (width <= 0 || height <= 0) return {};
    // The origin is not part of the key. That holds only while the caller passes half the size, as
    // SetTexture does; another origin for the same size would get the kept angles.
    if (kept.width == width && kept.height == height) return kept.angles;
    const Asset::Vector2 corners[4] = {{0.0f, 0.0f},
                                       {static_cast<float>(width), 0.0f},
                                       {0.0f, static_cast<float>(height)},
                                       {static_cast<float>(width), static_cast<float>(height)}};
    for (size_t i = 0; i < 4; ++i)
        kept.angles[i] = Utilities::MathUtil::AngleOf(Asset::Vector2::Normalize(corners[i] - origin));
    // The size is stored after the angles are filled, so a matching key stands for a finished set.
    kept.width = width;
    kept.height = height;
    return kept.angles;
}

}  // namespace

// Also accepts a null texture, which gives zero size, zero area and collapsed bounds. SetPosition
// must come last because it reads the origin, area and corner angles set here.
void Asset::SetTexture(std::shared_ptr<Texture2D> texture, const std::string& contentName) {
    ContentName = contentName;
    const size_t slash = contentName.rfind('/');
    const std::string segment = slash == std::string::npos ? contentName : contentName.substr(slash + 1);
    // The id is appended to the last path segment: "trees/oak" with id 12 becomes "oak12", unless
    // the segment is the plain one. The layer sorts by this name when drawing.
    DisplayName = (segment == Format::AssetPlainSegment ? std::string(Format::AssetPlainDisplayName) : segment) +
                  std::to_string(Id);
    Texture = std::move(texture);
    const int32_t width = Texture ? Texture->Width() : 0;
    const int32_t height = Texture ? Texture->Height() : 0;
    // Dividing by 2.0 keeps the half pixel of odd sizes: a width of 7 gives 3.5.
    Origin = Vector2(static_cast<float>(width / 2.0), static_cast<float>(height / 2.0));
    PixelArea = width * height;
    CornerAngles = CornerAnglesOf(width, height, Origin);
    SetPosition(Position);
}

// Corners run top left, top right, bottom left, bottom right. The origin is the texture's centre,
// so all four lie at the same distance from it: a 6 by 8 texture has origin (3, 4) and radius 5.
// Adding the rotation to the stored angle turns the corner.
Asset::Vector2 Asset::GetCornerOffset(int corner) const {
    if (corner < 0 || corner > 3) throw Corbel::Framework::ArgumentOutOfRangeException("corner");
    const double angle = CornerAngles[static_cast<size_t>(corner)] + Rotation;
    // A texture without area has no outline; its bounds collapse onto the position.
    const double r = PixelArea > 0 ? Origin.Length() : 0.0;
    const double scale = Platform::DeviceInfo::DisplayScale;
    return Vector2(static_cast<float>(std::cos(angle) * r * Scale.X * scale),
                   static_cast<float>(std::sin(angle) * r * Scale.Y * scale));
}

// Takes the smallest and largest of the four corner offsets as the box. An unrotated 6 by 8
// texture at (100, 50), with both scales 1, has its low corner at (97, 46) and an extent of 6 by 8
// before truncation. Call it again before filing an asset whose scale or rotation has changed.
void Asset::SetPosition(float x, float y) {
    Position = Vector2(x, y);
    const float inf = std::numeric_limits<float>::infinity();
    Vector2 low(inf, inf), high(-inf, -inf);
    for (int i = 0; i < 4; ++i) {
        const Vector2 o = GetCornerOffset(i);
        low = Vector2::Min(low, o);
        high = Vector2::Max(high, o);
    }
    const float extentX = std::max(high.X - low.X, 0.0f);
    const float extentY = std::max(high.Y - low.Y, 0.0f);
    Bounds = Rectangle(TruncateToInt(low.X + x), TruncateToInt(low.Y + y), TruncateToInt(extentX), TruncateToInt(extentY));
}

// Reckoned from the texture size and not from the bounds, so turning a sprite does not make it
// count as larger. The editor compares these values to choose what to hover.
float Asset::ScaledArea() const {
    const double w = Texture ? Texture->Width() : 0, h = Texture ? Texture->Height() : 0;
    return static_cast<float>(w * Scale.X * h * Scale.Y * Platform::DeviceInfo::DisplayScale);
}

void Asset::DrawAt(SpriteBatch& batch, Vector2 position, Corbel::Framework::Color colour) const {
    if (!Texture) return;
    batch.Draw(Texture, position, std::nullopt, colour, Rotation, Origin, Scale * Platform::DeviceInfo::DisplayScale,
               static_cast<Corbel::Framework::SpriteEffects>(Effects), 0.0f);
}

void Asset::Draw(SpriteBatch& batch) const { DrawAt(batch, Position, Color); }

void Asset::Draw(SpriteBatch& batch, float) const { DrawAt(batch, Position, Color); }

void Asset::DrawTinted(SpriteBatch& batch, float alpha) const {
    DrawAt(batch, Position, Corbel::Framework::Color(255, 0, 0, 255) * alpha);
}

// The shift shrinks with depth, and nothing is drawn unless it exceeds 3, which means a depth
// below about 1.67. Depth 1 shifts each image by 5, so red and cyan lie 10 apart; depth 2 gives
// 2.5 and is skipped.
void Asset::DrawAnaglyph(SpriteBatch& batch, float depth) const {
    const float shift = 5.0f / depth;
    if (!(shift > 3.0f)) return;
    DrawAt(batch, Position + Vector2(shift, 0.0f), Corbel::Framework::Color(255, 0, 0, 255));
    DrawAt(batch, Position - Vector2(shift, 0.0f), Corbel::Framework::Color(0, 255, 255, 255));
}

std::string Asset::ToRecordText() const {
    // The pair is joined by a comma without a space, so the record still splits into five fields.
    const std::string scale =
        Scale.X == Scale.Y ? RoundedText(Scale.X, 2) : RoundedText(Scale.X, 2) + "," + RoundedText(Scale.Y, 2);
    return RoundedText(Position.X, 1) + " " + RoundedText(Position.Y, 1) + " " + scale + " " + RoundedText(Rotation, 2) +
           " " + std::to_string(Effects);
}

int Asset::CompareTo(const Asset& other) const {
    const int c = DisplayName.compare(other.DisplayName);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace Quenby::AssetSystem
