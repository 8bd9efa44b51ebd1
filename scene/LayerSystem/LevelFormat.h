#pragma once
// Every fixed word of the level files and of the layers that read them, in one place.
// A level is a folder; each layer reads the file named by its layer name inside it.

namespace Quenby::LayerSystem::LevelFormat {

// Level folder and file names.
inline constexpr char FileSeparator = '/';
inline constexpr const char* LevelFolder = "Levels";

// The largest layer file read: the bundle's largest is a quarter of a megabyte; past this a file is no level.
inline constexpr unsigned long long MaxLevelFileBytes = 16ull << 20;

// A parallax depth is a positive finite number: the views divide by it.
inline bool IsDepth(float depth) { return depth > 0.0f && depth <= 3.4028235e38f; }

// Container elements. Readers look at no root element; a save writes this one, and an edited level's file
// with another is no layer file.
inline constexpr const char* RootElement = "level";
inline constexpr const char* RevisionElement = "info";
inline constexpr const char* RevisionAttribute = "version";
inline constexpr const char* DepthElement = "depth";
inline constexpr const char* DepthAttribute = "value";
// Removed from a depth element's text before it is split into lines.
inline constexpr char RemovedCharacter = '\r';
// Shorter pieces of a depth element's text are not records.
inline constexpr int MinimumRecordLength = 4;

// Numbers of a record: every one must be finite and no larger than these, so positions, sizes and the
// int bounds made from them stay far from the int range and the physics never sees a NaN.
inline constexpr float MaxRecordMagnitude = 1.0e8f;
inline constexpr float MaxRecordScale = 1000.0f;

// Per-layer file names.
inline constexpr const char* AssetLayerFile = "assets.xml";
inline constexpr const char* ParticleLayerFile = "particles.xml";
inline constexpr const char* TerrainLayerFile = "terrain.xml";
inline constexpr const char* ObjectLayerFile = "items.xml";
inline constexpr const char* ZoomZoneLayerFile = "camera.xml";

// Placed assets: "file <content name>" starts the records of one texture.
inline constexpr const char* AssetHeaderKeyword = "file";
inline constexpr const char* AssetPlainSegment = "img";
inline constexpr const char* AssetPlainDisplayName = "#";

// Terrain: control points, the marker word, then one type per convex polygon.
inline constexpr const char* TerrainTypesMarker = "types";
inline constexpr const char* TerrainBodyTag = "terrain";

// Particle boxes: the kinds are named by the box classes themselves (their TypeName).
inline constexpr const char* NewParticleBoxTexture = "Particles/dust";
inline constexpr int ParticleRecordFields = 9;

// Editor names of the layers.
inline constexpr const char* LayerIndexWord = "Layer";
inline constexpr const char* AssetBrowserTitle = "Choose Texture";
inline constexpr const char* ParticleDisplayName = "Particle Fields";
inline constexpr const char* ParticleDescription = "box";
inline constexpr const char* TerrainDisplayName = "Terrain Pieces";
inline constexpr const char* TerrainDescription = "outlines";
inline constexpr const char* TerrainPaletteTitle = "Terrain Palette";
inline constexpr const char* ObjectDisplayName = "Level Items";
inline constexpr const char* ObjectDescription = "placeable";
inline constexpr const char* ObjectKindMenuTitle = "Choose a Kind";
inline constexpr const char* ZoomZoneDisplayName = "Zoom Zone Set";
inline constexpr const char* ZoomZoneDescription = "cam";

}  // namespace Quenby::LayerSystem::LevelFormat
