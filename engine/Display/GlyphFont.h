#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/Content/ContentCache.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "framework/math/Color.h"
#include "framework/math/Vector2.h"


namespace Quenby::Display {

// A font of one image per character, built from the image files of content folders.
class GlyphFont {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Color = Corbel::Framework::Color;
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using Texture2D = Corbel::Framework::Graphics::Texture2D;

    // File names holding this text are skipped (device variants of a glyph image).
    static constexpr const char* SkippedNamePart = Content::ContentCache::TabletMarker;

    // A glyph's file is named by an underscore and its character ("sign_+"), or by one of these words for
    // a character that a file name cannot hold.
    static constexpr std::pair<const char*, char> NamedCharacters[] = {{"slash", '/'}};

    static std::map<char, std::shared_ptr<Texture2D>> Glyphs;
    static std::map<char, Vector2> Origins;
    static float SpaceAdvance;

    static void Initialize();
    static void AddGlyph(char character, std::shared_ptr<Texture2D> texture);
    static void LoadFolder(Content::ContentCache& cache, const std::string& folder);
    static void LoadFolders(Content::ContentCache& cache, const std::string& first, const std::string& second);

    static Vector2 MeasureString(const std::string& text, float scale);

    static void DrawString(SpriteBatch& batch, const std::string& text, Vector2 position, Color color, float scale,
                           float rotation, int alignment);
    static void DrawString(SpriteBatch& batch, const std::string& text, Vector2 position, float scale,
                           int alignment);
    static void DrawString(SpriteBatch& batch, const std::string& text, Vector2 position, Color color, float scale,
                           int alignment);
    static void DrawString(SpriteBatch& batch, int number, Vector2 position, float scale, int alignment);
    static void DrawString(SpriteBatch& batch, int number, Vector2 position, Color color, float scale,
                           int alignment);
};

}  // namespace Quenby::Display
