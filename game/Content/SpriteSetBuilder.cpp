/*
 * Turns a layer of terrain pieces into sprites on the asset layer. Generate is the entry: it
 * empties the two depths written here, then sorts each piece by size text, body count and outline
 * count into one block method, and a piece that matches none stays bare. The block methods share
 * one pattern: TopCorner picks the side to build from, the clear checks decide whether a side gets
 * an edge column, and Add or PlaceColumn load textures under Prefix and hand the sprites to the
 * layer. Positions are hand-set offsets from the piece's left, right and top edges, so they hold
 * just for the sizes Generate matches.
 */
#include "game/Content/SpriteSetBuilder.h"

#include "content/ContentNames.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "scene/TerrainSystem/TerrainLayer.h"

namespace ZellCore::Content {

using Corbel::Framework::Rectangle;
using Quenby::AssetSystem::Asset;
namespace CN = ContentNames;

namespace {
// Compared with a piece's first polygon type alone; the types of its further polygons are not
// looked at.
constexpr int32_t BoostType = 4;
constexpr int32_t HazardType = 2;
}  // namespace

// The set number is the single character after the first space, so a name ending in " 3" with no
// earlier space gives 3. Without a space, or with nothing after it, SetNumber stays 0. TemplateSet
// is built on the same three layers, so its sprites land beside the ones placed here.
SpriteSetBuilder::SpriteSetBuilder(Quenby::LayerSystem::LayerManager* layerManager, Quenby::AssetSystem::AssetLayer* assetLayer,
                                   Quenby::TerrainSystem::TerrainLayer* terrainLayer, const std::string& name)
    : AssetPlacerBase(layerManager, assetLayer, terrainLayer) {
    const size_t space = name.find(' ');
    if (space != std::string::npos && space + 1 < name.size()) SetNumber = name[space + 1] - '0';
    TemplateSet = std::make_unique<Terrain::TerrainTemplateSet>(layerManager, assetLayer, terrainLayer);
}

// Built afresh from SetNumber on every call, so a changed number applies to the next texture
// loaded, not to sprites already placed.
std::string SpriteSetBuilder::Prefix() const {
    return std::string(CN::SpriteSetPrefix) + std::to_string(SetNumber) + CN::SpriteSetSuffix;
}

// Width comes first: a piece 640 wide and 1600 high gives "640", the separator, "1600". The result
// is compared as text, so a piece one unit off matches no size.
std::string SpriteSetBuilder::SizeText(const TerrainPiece& piece) {
    return std::to_string(piece.Width) + SizeSeparator + std::to_string(piece.Height);
}

// Every piece in the layer counts as an obstacle, including hazard pieces that get no sprites
// themselves. The test uses bounding boxes, so the empty corner of a sloped neighbour blocks too.
bool SpriteSetBuilder::ProbeClear(Rectangle probe) const {
    for (const auto& piece : Extra->Pieces())
        if (probe.Intersects(piece->Bounds)) return false;
    return true;
}

// The probe is a strip 15 wide that stops 5 short of the piece's left edge, which keeps it off the
// piece itself, and it reaches 20 past top and bottom. With Left 100, Top 200 and Height 300 it
// covers x 80 to 95 and y 180 to 520.
bool SpriteSetBuilder::IsLeftClear(const TerrainPiece& piece) const {
    return ProbeClear(Rectangle(piece.Left - 20, piece.Top - 20, 15, piece.Height + 40));
}

// Mirror of IsLeftClear: with Right 700 the strip covers x 705 to 720.
bool SpriteSetBuilder::IsRightClear(const TerrainPiece& piece) const {
    return ProbeClear(Rectangle(piece.Right + 5, piece.Top - 20, 15, piece.Height + 40));
}

// Finds which upper corner of the bounding box is a real outline point. The comparison is exact,
// and the first match in outline order wins, so a plain rectangle, which has both, gets whichever
// is listed first. None means neither corner is touched, and the callers then place nothing.
SpriteSetBuilder::Corner SpriteSetBuilder::TopCorner(const TerrainPiece& piece) {
    const Vector2 left(static_cast<float>(piece.Left), static_cast<float>(piece.Top));
    const Vector2 right(static_cast<float>(piece.Right), static_cast<float>(piece.Top));
    for (const Vector2& p : piece.Outline) {
        if (p == left) return Corner::Left;
        if (p == right) return Corner::Right;
    }
    return Corner::None;
}

std::shared_ptr<Asset> SpriteSetBuilder::Sprite(float x, float y, float scaleX, float scaleY, float rotation,
                                                int32_t effects) const {
    return std::make_shared<Asset>(x, y, scaleX, scaleY, rotation, effects);
}

// The sprite must not be null, since its texture is loaded before the layer takes it. Depth 1.0 is
// one of the two that Generate empties.
void SpriteSetBuilder::Add(std::shared_ptr<Asset> sprite, const std::string& texture, ContentCache& content) {
    sprite->LoadTexture(content, Prefix() + texture);
    AssetLayer->AddAsset(1.0f, std::move(sprite));
}

// Sprites run downward from start, one every step units; a count of 0 or less places none. Six
// from top + 165 with step 320 end at top + 165 + 5 * 320 = top + 1765.
void SpriteSetBuilder::PlaceColumn(int count, Vector2 start, float step, const std::string& texture, float scaleX,
                                   float scaleY, float rotation, int32_t effects, ContentCache& content, float depth) {
    for (int i = 0; i < count; ++i) {
        auto sprite = Sprite(start.X, start.Y + static_cast<float>(i) * step, scaleX, scaleY, rotation, effects);
        sprite->LoadTexture(content, Prefix() + texture);
        AssetLayer->AddAsset(depth, sprite);
    }
}

// Both depths are emptied first because everything below only adds: without that a second call
// would stack another copy of each sprite. Anything else kept on those depths is lost as well.
void SpriteSetBuilder::Generate(ContentCache& content) {
    AssetLayer->ClearDepth(1.0f);
    AssetLayer->ClearDepth(Terrain::TerrainTemplateSet::Depth);
    for (const auto& owned : Extra->Pieces()) {
        const TerrainPiece& piece = *owned;
        // A piece cut into no polygon has no type to go by.
        if (piece.PolygonTypes.empty() || piece.PolygonTypes.front() == HazardType) continue;
        // Past the check above PolygonTypes has at least one entry, which the block methods rely
        // on when they call front().
        const std::string size = SizeText(piece);
        const int bodies = piece.BodyCount();
        const int points = piece.Outline.Count();
        // Size A covers three shapes, told apart by counts: 1 body with 4 points is plain, 1 with
        // 7 a slope, 5 with 7 a step. Other combinations stay bare, while sizes B and C go by size
        // alone.
        if (size == SizeA) {
            if (bodies == 1 && points == 4) PlainBlock(piece, content);
            else if (bodies == 1 && points == 7) SlopeBlock(piece, content);
            else if (bodies == 5 && points == 7) StepBlock(piece, content);
        } else if (size == SizeB) {
            Ramp(piece, content);
        } else if (size == SizeC) {
            NarrowBlock(piece, content);
        }
    }
}

// Both caps are always placed, but a side column only where no neighbour stands.
void SpriteSetBuilder::PlainBlock(const TerrainPiece& piece, ContentCache& content) {
    const float left = static_cast<float>(piece.Left), top = static_cast<float>(piece.Top);
    const float right = static_cast<float>(piece.Right);
    const bool leftClear = IsLeftClear(piece), rightClear = IsRightClear(piece);
    // The side columns go in first, then both caps.
    if (leftClear) PlaceColumn(6, Vector2(left - 5, top + 165), 320, CN::SpriteEdge, -HalfTurn, content);
    if (rightClear) PlaceColumn(6, Vector2(right + 5, top + 165), 320, CN::SpriteEdge, HalfTurn, content);
    // A blocked side has no column, so its cap is enlarged by a tenth instead.
    const float leftScale = leftClear ? 1.0f : 1.1f, rightScale = rightClear ? 1.0f : 1.1f;
    Add(Sprite(left + 155, top + 5, leftScale, leftScale, 0.0f, 0), CN::SpriteEdge, content);
    Add(Sprite(right - 155, top + 5, rightScale, rightScale, 0.0f, 0), CN::SpriteEdge, content);
    // Two fill columns, 155 in from either edge, run from top + 107 to top + 107 + 7 * 195 = top +
    // 1472.
    PlaceColumn(8, Vector2(left + 155, top + 107), 195, CN::SpriteFill, content);
    PlaceColumn(8, Vector2(right - 155, top + 107), 195, CN::SpriteFill, content);
    if (piece.PolygonTypes.front() == BoostType) TemplateSet->PlaceTemplate1(Vector2(left + 40, top - 5), content);
}

// The side TopCorner reports is the high one, and just that side is probed and may get an edge
// column. If it is blocked, a wider, more tilted corner sprite is used instead.
void SpriteSetBuilder::SlopeBlock(const TerrainPiece& piece, ContentCache& content) {
    const float left = static_cast<float>(piece.Left), top = static_cast<float>(piece.Top);
    const float right = static_cast<float>(piece.Right);
    const bool boost = piece.PolygonTypes.front() == BoostType;
    switch (TopCorner(piece)) {
    case Corner::Left: {
        std::shared_ptr<Asset> corner;
        if (IsLeftClear(piece)) {
            corner = Sprite(left + 320, top + 130, 1.13f, 1.0f, 0.005f, 0);
            PlaceColumn(6, Vector2(left - 5, top + 160), 320, CN::SpriteEdge, -HalfTurn, content);
        } else {
            corner = Sprite(left + 320, top + 140, 1.25f, 1.0f, 0.03f, 0);
        }
        Add(corner, CN::SpriteSlopeCorner, content);
        // The fill on the high side starts 10 above the one on the low side, following the slope.
        PlaceColumn(7, Vector2(left + 155, top + 330), 195, CN::SpriteFill, content);
        PlaceColumn(7, Vector2(right - 155, top + 340), 195, CN::SpriteFill, content);
        if (boost) TemplateSet->PlaceTemplate5(Vector2(left + 40, top - 5), content);
        break;
    }
    // Mirrors the Left case: effects 1 with the rotation negated, and the edge column on the
    // right.
    case Corner::Right: {
        std::shared_ptr<Asset> corner;
        if (IsRightClear(piece)) {
            corner = Sprite(left + 320, top + 135, 1.13f, 1.0f, -0.005f, 1);
            PlaceColumn(6, Vector2(right + 5, top + 165), 320, CN::SpriteEdge, HalfTurn, content);
        } else {
            corner = Sprite(left + 320, top + 140, 1.25f, 1.0f, -0.03f, 1);
        }
        Add(corner, CN::SpriteSlopeCorner, content);
        PlaceColumn(7, Vector2(left + 160, top + 340), 195, CN::SpriteFill, content);
        PlaceColumn(7, Vector2(right - 155, top + 330), 195, CN::SpriteFill, content);
        if (boost) TemplateSet->PlaceTemplate4(Vector2(left + 40, top - 5), content);
        break;
    }
    case Corner::None: break;
    }
}

// Here both sides are probed, as the low side can get an edge column too. The corner sprite is set
// in every branch of the Left and Right cases, so Add never receives a null one.
void SpriteSetBuilder::StepBlock(const TerrainPiece& piece, ContentCache& content) {
    const float left = static_cast<float>(piece.Left), top = static_cast<float>(piece.Top);
    const float right = static_cast<float>(piece.Right);
    const bool leftClear = IsLeftClear(piece), rightClear = IsRightClear(piece);
    const bool boost = piece.PolygonTypes.front() == BoostType;
    std::shared_ptr<Asset> corner;
    switch (TopCorner(piece)) {
    case Corner::Left:
        // A clear high side adds the step cap and its column. The low side's column starts at top
        // + 325, which is 160 below the high side's top + 165, to allow for the step.
        if (leftClear) {
            corner = Sprite(left + 325, top + 150, 1.21f, 1.0f, 0.04f, 0);
            Add(Sprite(left + 2, top + 13, 1.0f, 1.0f, 0.0f, 0), CN::SpriteStepCap, content);
            PlaceColumn(7, Vector2(left - 13, top + 165), 320, CN::SpriteEdge, -HalfTurn, content);
            if (rightClear) PlaceColumn(7, Vector2(right + 4, top + 325), 320, CN::SpriteEdge, HalfTurn, content);
        } else if (rightClear) {
            corner = Sprite(left + 320, top + 148, 1.3f, 1.0f, 0.08f, 0);
            PlaceColumn(7, Vector2(right + 4, top + 325), 320, CN::SpriteEdge, HalfTurn, content);
        } else {
            corner = Sprite(left + 320, top + 148, 1.3f, 1.0f, 0.08f, 0);
        }
        PlaceColumn(9, Vector2(left + 155, top + 330), 195, CN::SpriteFill, content);
        PlaceColumn(9, Vector2(right - 155, top + 340), 195, CN::SpriteFill, content);
        Add(corner, CN::SpriteStepCorner, content);
        if (boost) TemplateSet->PlaceTemplate3(Vector2(left + 40, top - 5), content);
        break;
    case Corner::Right:
        if (rightClear) {
            corner = Sprite(left + 315, top + 150, 1.21f, 1.0f, -0.04f, 1);
            Add(Sprite(right - 3, top + 14, 1.0f, 1.0f, 0.0f, 1), CN::SpriteStepCap, content);
            PlaceColumn(7, Vector2(right + 13, top + 165), 320, CN::SpriteEdge, HalfTurn, content);
            if (leftClear) PlaceColumn(7, Vector2(left - 5, top + 320), 320, CN::SpriteEdge, -HalfTurn, content);
        } else if (leftClear) {
            corner = Sprite(left + 320, top + 145, 1.25f, 1.0f, -0.06f, 1);
            PlaceColumn(7, Vector2(left - 5, top + 320), 320, CN::SpriteEdge, -HalfTurn, content);
        } else {
            corner = Sprite(left + 320, top + 145, 1.3f, 1.0f, -0.06f, 1);
        }
        PlaceColumn(9, Vector2(left + 155, top + 340), 195, CN::SpriteFill, content);
        PlaceColumn(9, Vector2(right - 155, top + 330), 195, CN::SpriteFill, content);
        Add(corner, CN::SpriteStepCorner, content);
        // The left side is the low one here, so the strip starts 160 below the top - 5 used in the
        // Left case.
        if (boost) TemplateSet->PlaceTemplate2(Vector2(left + 40, top + 155), content);
        break;
    case Corner::None: break;
    }
}

// Cap and fill share one rotation, 0.46 either way, so the fill runs parallel to the slope.
// Neighbours are not probed, and boost ground gets no template strip.
void SpriteSetBuilder::Ramp(const TerrainPiece& piece, ContentCache& content) {
    const float left = static_cast<float>(piece.Left), top = static_cast<float>(piece.Top);
    switch (TopCorner(piece)) {
    case Corner::Left:
        Add(Sprite(left + 160, top + 85, 1.2f, 1.2f, 0.46f, 0), CN::SpriteEdge, content);
        PlaceColumn(10, Vector2(left + 155, top + 200), 195, CN::SpriteFill, 1.17f, 1.0f, 0.46f, 0, content);
        break;
    case Corner::Right:
        Add(Sprite(left + 160, top + 85, 1.2f, 1.2f, -0.46f, 0), CN::SpriteEdge, content);
        PlaceColumn(10, Vector2(left + 155, top + 200), 195, CN::SpriteFill, 1.7f, 1.0f, -0.46f, 0, content);
        break;
    case Corner::None: break;
    }
}

// All or nothing: one blocked side leaves the whole piece bare.
void SpriteSetBuilder::NarrowBlock(const TerrainPiece& piece, ContentCache& content) {
    if (!IsLeftClear(piece) || !IsRightClear(piece)) return;
    const float left = static_cast<float>(piece.Left), top = static_cast<float>(piece.Top);
    const float right = static_cast<float>(piece.Right);
    Add(Sprite(left + 80, top + 5, 0.5f, 1.0f, 0.0f, 0), CN::SpriteEdge, content);
    // Unlike on the wide blocks, the side columns stand 5 inside the edges.
    PlaceColumn(7, Vector2(right - 5, top + 165), 320, CN::SpriteEdge, HalfTurn, content);
    PlaceColumn(7, Vector2(left + 5, top + 165), 320, CN::SpriteEdge, -HalfTurn, content);
    PlaceColumn(9, Vector2(left + 80, top + 105), 200, CN::SpriteFill, 0.43f, 1.0f, 0.0f, 0, content);
}

}  // namespace ZellCore::Content
