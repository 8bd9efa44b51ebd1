#pragma once
// The loaders of the four content types, and the file-name endings each one tries in order. On a display
// of content scale 2 a texture is read from its double-resolution file (the name with "@2x" before the
// ending) when there is one, else from the plain file, as the platform's image loading does.
#include <memory>
#include <string>
#include <vector>

namespace Corbel::Framework::Audio {
class SoundEffect;
}
namespace Corbel::Framework::Media {
class Song;
}
namespace Corbel::Framework::Graphics {
class GraphicsDevice;
class SpriteFont;
class Texture2D;
}  // namespace Corbel::Framework::Graphics

namespace Corbel::Framework::Content {

class ContentManager;

class ContentLoaders {
public:
    static const std::vector<std::string> ImageSuffixes;
    static const std::vector<std::string> SoundSuffixes;
    static const std::vector<std::string> FontImageSuffixes;
    static const std::vector<std::string> FontDataSuffixes;
    static const std::vector<std::string> FontImageHighResolutionSuffixes;
    static const std::vector<std::string> FontDataHighResolutionSuffixes;
    static constexpr const char* HighResolutionMarker = "@2x";

    // Registers the four loaders once.
    static void RegisterAll();

    // The first existing candidate path, or empty.
    static std::string FindFile(const std::string& assetName, const ContentManager& manager,
                                const std::vector<std::string>& suffixes);
    static std::string FindFileOrThrow(const std::string& assetName, const ContentManager& manager,
                                       const std::vector<std::string>& suffixes);
    static Graphics::GraphicsDevice* GetGraphicsDevice(const ContentManager& manager);
    // The image file a texture is read from: the double-resolution file first at content scale 2.
    static std::string FindImageFile(const std::string& assetName, const ContentManager& manager);

    static std::shared_ptr<Graphics::Texture2D> LoadTexture(const std::string& assetName, ContentManager& manager);
    static std::shared_ptr<Graphics::SpriteFont> LoadSpriteFont(const std::string& assetName, ContentManager& manager);
    static std::shared_ptr<Audio::SoundEffect> LoadSoundEffect(const std::string& assetName, ContentManager& manager);
    static std::shared_ptr<Media::Song> LoadSong(const std::string& assetName, ContentManager& manager);

private:
    static bool registered_;
};

}  // namespace Corbel::Framework::Content
