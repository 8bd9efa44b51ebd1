/*
 * Declares a generator that holds a set number and a helper for template strips, and writes
 * sprites to an asset layer. Generate drives the private block methods, which measure a piece with
 * the clear checks and TopCorner and place sprites through Add and the PlaceColumn overloads.
 * Nothing about a piece is remembered between calls, so the result depends on the terrain and
 * SetNumber at that moment.
 */
#pragma once
// Dresses a scene's terrain with a numbered sprite set: pieces of three fixed sizes are recognised by their
// size text, number of polygons and outline points and get caps, side columns, fill columns and, on boost
// ground, a strip of template sprites. Each run first empties depths 1.0 and 0.999 of the asset layer.
// Hazard pieces and pieces without polygon types are left bare.
#include <cstdint>
#include <memory>
#include <string>

#include "content/ContentNames.h"
#include "engine/AssetSystem/IGenerator.h"
#include "framework/math/Rectangle.h"
#include "game/Terrain/TerrainTemplateSet.h"

namespace Quenby::AssetSystem {
class Asset;
}
namespace Quenby::TerrainSystem {
class TerrainPiece;
}

namespace ZellCore::Content {

class SpriteSetBuilder : public Terrain::AssetPlacerBase, public Quenby::AssetSystem::IGenerator {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using ContentCache = Quenby::Content::ContentCache;
    using TerrainPiece = Quenby::TerrainSystem::TerrainPiece;

    // Generate compares SizeText's result with these sizes as text, so they must use this
    // separator and put the width first.
    static constexpr char SizeSeparator = ContentNames::SpriteSetSizeSeparator;
    static constexpr const char* SizeA = ContentNames::SpriteSetSizeA;
    static constexpr const char* SizeB = ContentNames::SpriteSetSizeB;
    static constexpr const char* SizeC = ContentNames::SpriteSetSizeC;
    // The value is pi/2, a quarter of a circle in radians. Left side columns use it negated, right
    // ones as it is.
    static constexpr float HalfTurn = 1.570796f;

    SpriteSetBuilder(Quenby::LayerSystem::LayerManager* layerManager, Quenby::AssetSystem::AssetLayer* assetLayer,
                     Quenby::TerrainSystem::TerrainLayer* terrainLayer, const std::string& name);

    void Generate(ContentCache& content) override;

    // The full form, to which the shorter overloads forward. Sprites put on a depth that Generate
    // does not empty pile up with each run.
    void PlaceColumn(int count, Vector2 start, float step, const std::string& texture, float scaleX, float scaleY,
                     float rotation, int32_t effects, ContentCache& content, float depth);
    // Unscaled, unturned and at depth 1.0.
    void PlaceColumn(int count, Vector2 start, float step, const std::string& texture, ContentCache& content) {
        PlaceColumn(count, start, step, texture, 1.0f, 1.0f, 0.0f, 0, content, 1.0f);
    }
    void PlaceColumn(int count, Vector2 start, float step, const std::string& texture, float rotation, ContentCache& content) {
        PlaceColumn(count, start, step, texture, 1.0f, 1.0f, rotation, 0, content, 1.0f);
    }
    void PlaceColumn(int count, Vector2 start, float step, const std::string& texture, float scaleX, float scaleY,
                     float rotation, int32_t effects, ContentCache& content) {
        PlaceColumn(count, start, step, texture, scaleX, scaleY, rotation, effects, content, 1.0f);
    }

    bool IsLeftClear(const TerrainPiece& piece) const;
    bool IsRightClear(const TerrainPiece& piece) const;
    static std::string SizeText(const TerrainPiece& piece);
    std::string Prefix() const;

    std::unique_ptr<Terrain::TerrainTemplateSet> TemplateSet;
    // Stays 0 when the name given to the constructor has no character after a space.
    int32_t SetNumber = 0;

private:
    // None is a normal result and means the piece gets no sprites from a method that asks.
    enum class Corner { None, Left, Right };
    static Corner TopCorner(const TerrainPiece& piece);
    void Add(std::shared_ptr<Quenby::AssetSystem::Asset> sprite, const std::string& texture, ContentCache& content);
    // Creates the sprite only; it has no texture and is on no layer until Add or PlaceColumn sees
    // to it.
    std::shared_ptr<Quenby::AssetSystem::Asset> Sprite(float x, float y, float scaleX, float scaleY, float rotation,
                                                         int32_t effects) const;
    void PlainBlock(const TerrainPiece& piece, ContentCache& content);
    void SlopeBlock(const TerrainPiece& piece, ContentCache& content);
    void StepBlock(const TerrainPiece& piece, ContentCache& content);
    void Ramp(const TerrainPiece& piece, ContentCache& content);
    void NarrowBlock(const TerrainPiece& piece, ContentCache& content);
    bool ProbeClear(Corbel::Framework::Rectangle probe) const;
};

}  // namespace ZellCore::Content
