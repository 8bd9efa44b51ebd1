/*
 * Builds a font shared by the whole program, in which a char maps to a texture, and measures and
 * draws single lines of text with it. Loading a folder turns file names into characters and fills
 * the static glyph and origin maps, which measuring and drawing then search char by char. The
 * shorter DrawString overloads supply white, no rotation or a number's digits, and end in the one
 * that does the drawing. Text is walked byte by byte, so a character encoded in several bytes is
 * looked up as several chars.
 */
#include "engine/Display/GlyphFont.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <vector>

#include "engine/Content/ContentCache.h"
#include "engine/Utilities/TextHelper.h"

namespace Quenby::Display {

std::map<char, std::shared_ptr<Corbel::Framework::Graphics::Texture2D>> GlyphFont::Glyphs;
std::map<char, Corbel::Framework::Vector2> GlyphFont::Origins;
float GlyphFont::SpaceAdvance = 20.0f;

namespace {
// The comparison is case-sensitive, so "a.PNG" is not taken. LoadFolder relies on each accepted
// extension being four characters long, dot included.
bool IsImageFile(const std::filesystem::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".png" || ext == ".jpg";
}
}  // namespace

// Drops the font's references to its textures and restores the default advance, so a caller with
// its own SpaceAdvance has to set it again afterwards.
void GlyphFont::Initialize() {
    Glyphs.clear();
    Origins.clear();
    SpaceAdvance = 20.0f;
}

// The texture must not be null, because its size gives the origin at its centre: a 30 by 41 image
// gets (15, 20.5). Adding a character again replaces both its glyph and its origin.
void GlyphFont::AddGlyph(char character, std::shared_ptr<Texture2D> texture) {
    Origins[character] =
        Vector2(static_cast<float>(texture->Width() / 2.0), static_cast<float>(texture->Height() / 2.0));
    Glyphs[character] = std::move(texture);
}

void GlyphFont::LoadFolder(Content::ContentCache& cache, const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path directory = fs::path(cache.SharedFolderPath) / folder;
    std::error_code error;
    if (!fs::is_directory(directory, error)) {
        std::cerr << "GlyphFont: no glyph folder " << directory.string() << "\n";
        return;
    }
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(directory, error)) {
        if (entry.is_regular_file() && IsImageFile(entry.path())) {
            files.push_back(entry.path().filename().string());
        }
    }
    // Directory order is unspecified. Sorting fixes which file wins when two name the same
    // character: "b_x.png" is loaded after "a_x.png" and replaces it.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        const std::string name = file.substr(0, file.size() - 4);
        // Other resolutions of a glyph are not glyphs of their own.
        if (name.find(SkippedNamePart) != std::string::npos || name.find("@2x") != std::string::npos) {
            continue;
        }
        // The first underscore counts, so "big_a_1" gives 'a'. A name that ends at that
        // underscore, such as "sign_", is skipped.
        const std::size_t underscore = name.find('_');
        if (underscore == std::string::npos || underscore + 1 >= name.size()) {
            std::cerr << "GlyphFont: " << file << " names no character after an underscore; skipped\n";
            continue;
        }
        const std::string after = name.substr(underscore + 1);
        // A character that no file name can hold is named by a word; otherwise the character after the
        // underscore is the glyph's.
        auto named = std::find_if(std::begin(NamedCharacters), std::end(NamedCharacters),
                                  [&](const auto& entry) { return after == entry.first; });
        // Only a full match selects a named character: "sign_slash" gives '/', while
        // "sign_slashes" gives 's'.
        const char character = named != std::end(NamedCharacters) ? named->second : after[0];
        AddGlyph(character, cache.Load<Texture2D>(folder + "/" + name));
    }
}

// The second folder is loaded last, so its glyphs replace those of the first for the same
// characters.
void GlyphFont::LoadFolders(Content::ContentCache& cache, const std::string& first, const std::string& second) {
    LoadFolder(cache, first);
    LoadFolder(cache, second);
}

Corbel::Framework::Vector2 GlyphFont::MeasureString(const std::string& text, float scale) {
    float width = 0.0f;
    float height = 0.0f;
    for (char c : text) {
        if (c == ' ') {
            // With the default advance of 20 and a scale of 0.5, a space adds 10 units.
            width = width + SpaceAdvance * scale;
            continue;
        }
        auto glyph = Glyphs.find(c);
        if (glyph != Glyphs.end()) {
            width = static_cast<float>(width + static_cast<double>(glyph->second->Width()) * scale);
            height = static_cast<float>(static_cast<double>(glyph->second->Height()) * scale);
        }
    }
    return {width, height};
}

// Measures the whole text first, so that alignment shifts each glyph sideways by the same amount.
// Rotation turns a glyph about its own origin; the row itself stays horizontal.
void GlyphFont::DrawString(SpriteBatch& batch, const std::string& text, Vector2 position, Color color,
                           float scale, float rotation, int alignment) {
    const Vector2 align = Utilities::TextHelper::AlignOffset(MeasureString(text, scale), alignment);
    float x = 0.0f;
    for (char c : text) {
        auto glyph = Glyphs.find(c);
        if (glyph == Glyphs.end()) {
            x = x + SpaceAdvance * scale;
            continue;
        }
        // AddGlyph fills both maps together, so the entry exists. For a character missing from
        // Origins, this lookup would insert a zero origin.
        const Vector2 origin = Origins[c];
        const Vector2 at(static_cast<float>(static_cast<double>(position.X) + origin.X / 2.0 + x - align.X),
                         position.Y);
        batch.Draw(glyph->second, at, std::nullopt, color, rotation, origin, scale,
                   Corbel::Framework::SpriteEffects::None, 0.0f);
        x = static_cast<float>(x + static_cast<double>(glyph->second->Width()) * scale);
    }
}

void GlyphFont::DrawString(SpriteBatch& batch, const std::string& text, Vector2 position, float scale,
                           int alignment) {
    DrawString(batch, text, position, Color(255, 255, 255, 255), scale, 0.0f, alignment);
}

void GlyphFont::DrawString(SpriteBatch& batch, const std::string& text, Vector2 position, Color color,
                           float scale, int alignment) {
    DrawString(batch, text, position, color, scale, 0.0f, alignment);
}

// The digits come from std::to_string, so a negative number needs a '-' glyph to show its sign.
void GlyphFont::DrawString(SpriteBatch& batch, int number, Vector2 position, float scale, int alignment) {
    DrawString(batch, std::to_string(number), position, scale, alignment);
}

void GlyphFont::DrawString(SpriteBatch& batch, int number, Vector2 position, Color color, float scale,
                           int alignment) {
    DrawString(batch, std::to_string(number), position, color, scale, alignment);
}

}  // namespace Quenby::Display
