/*
 * Turns an asset name into a file path and builds a texture, sprite font, sound effect or song
 * from it. RegisterAll hands the four Load functions to ContentManager, which calls them back with
 * the asset name and itself. Each resolves its path by trying suffix lists below the manager's
 * root directory. Textures and fonts also need the graphics device, found through the manager's
 * service provider; its content scale decides whether double-resolution files are tried first.
 */
#include "framework/content/ContentLoaders.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "framework/audio/Song.h"
#include "framework/audio/SoundEffect.h"
#include "framework/content/ContentManager.h"
#include "framework/graphics/GraphicsDevice.h"
#include "framework/graphics/IGraphicsDeviceService.h"
#include "framework/graphics/SpriteFont.h"
#include "framework/graphics/Texture2D.h"

namespace Corbel::Framework::Content {
namespace {

// Only regular files count, so a directory that happens to be called Hero.png is passed over.
bool IsFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string WithSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

// Order is preference: with both Hero.png and Hero.jpg present, the .png is used. The upper-case
// spellings matter on file systems that tell case apart.
const std::vector<std::string> ContentLoaders::ImageSuffixes = {".png", ".jpg", ".jpeg", ".PNG", ".JPG", ".JPEG", ".bmp"};
const std::vector<std::string> ContentLoaders::SoundSuffixes = {".wav", ".caf", ".aiff", ".mp3"};
const std::vector<std::string> ContentLoaders::FontImageSuffixes = {"_fontpage.png"};
const std::vector<std::string> ContentLoaders::FontDataSuffixes = {"_fontmetrics.bfont"};
const std::vector<std::string> ContentLoaders::FontImageHighResolutionSuffixes = {"_fontpage@2x.png"};
const std::vector<std::string> ContentLoaders::FontDataHighResolutionSuffixes = {"_fontmetrics@2x.bfont"};
bool ContentLoaders::registered_ = false;

// RegisterLoader overwrites the entry for a type, so without the guard a repeated call would
// replace a loader registered since. The flag is set last, so an exception on the way lets a later
// call start over.
void ContentLoaders::RegisterAll() {
    if (registered_) return;
    ContentManager::RegisterLoader<Graphics::Texture2D>(&ContentLoaders::LoadTexture);
    ContentManager::RegisterLoader<Graphics::SpriteFont>(&ContentLoaders::LoadSpriteFont);
    ContentManager::RegisterLoader<Audio::SoundEffect>(&ContentLoaders::LoadSoundEffect);
    ContentManager::RegisterLoader<Media::Song>(&ContentLoaders::LoadSong);
    registered_ = true;
}

std::string ContentLoaders::FindFile(const std::string& assetName, const ContentManager& manager,
                                     const std::vector<std::string>& suffixes) {
    const std::string root = WithSlashes(manager.RootDirectory());
    // An empty root keeps the path relative to the working directory.
    const std::string base = (root.empty() ? std::string() : root + "/") + WithSlashes(assetName);
    for (const std::string& suffix : suffixes) {
        std::string candidate = base + suffix;
        if (IsFile(candidate)) return candidate;
    }
    return {};
}

std::string ContentLoaders::FindFileOrThrow(const std::string& assetName, const ContentManager& manager,
                                            const std::vector<std::string>& suffixes) {
    std::string path = FindFile(assetName, manager, suffixes);
    if (path.empty()) throw ContentLoadException("Could not find '" + assetName + "' under any of its file names.");
    return path;
}

// Null covers both a manager without a provider and a provider without the service; each caller
// decides whether that is an error.
static Graphics::IGraphicsDeviceService* DeviceService(const ContentManager& manager) {
    return manager.ServiceProvider() ? manager.ServiceProvider()->GetService<Graphics::IGraphicsDeviceService>() : nullptr;
}

Graphics::GraphicsDevice* ContentLoaders::GetGraphicsDevice(const ContentManager& manager) {
    auto* service = DeviceService(manager);
    if (!service) throw InvalidOperationException("No graphics device service");
    Graphics::GraphicsDevice* device = service->GraphicsDevice();
    if (!device) throw InvalidOperationException("No graphics device");
    return device;
}

// A missing device is tolerated here and just means the plain file. At scale 2, Hero is first
// tried as Hero@2x with each image ending; a name already ending in @2x is not marked twice.
std::string ContentLoaders::FindImageFile(const std::string& assetName, const ContentManager& manager) {
    const std::string marker = HighResolutionMarker;
    // The length test must come first: for a name shorter than the marker the unsigned subtraction
    // would wrap and compare would throw.
    const bool marked = assetName.size() >= marker.size() &&
                        assetName.compare(assetName.size() - marker.size(), marker.size(), marker) == 0;
    auto* service = DeviceService(manager);
    Graphics::GraphicsDevice* device = service ? service->GraphicsDevice() : nullptr;
    if (device && device->OrientationManager().ContentScale() == 2 && !marked) {
        std::string path = FindFile(assetName + marker, manager, ImageSuffixes);
        if (!path.empty()) return path;
    }
    return FindFileOrThrow(assetName, manager, ImageSuffixes);
}

std::shared_ptr<Graphics::Texture2D> ContentLoaders::LoadTexture(const std::string& assetName, ContentManager& manager) {
    // The path is resolved first, so a missing file is reported before a missing device.
    const std::string path = FindImageFile(assetName, manager);
    return Graphics::Texture2D::FromFile(GetGraphicsDevice(manager), path);
}

std::shared_ptr<Graphics::SpriteFont> ContentLoaders::LoadSpriteFont(const std::string& assetName,
                                                                      ContentManager& manager) {
    Graphics::GraphicsDevice* device = GetGraphicsDevice(manager);
    std::string imagePath, dataPath;
    float scale = 1.0f;
    if (device->OrientationManager().ContentScale() == 2) {
        // The double-resolution page and metrics are only used as a pair. One without the other is
        // an error, while finding neither leaves scale at 1 and falls through to the plain pair.
        imagePath = FindFile(assetName, manager, FontImageHighResolutionSuffixes);
        dataPath = FindFile(assetName, manager, FontDataHighResolutionSuffixes);
        if (!imagePath.empty() && dataPath.empty())
            throw ContentLoadException("High-resolution font image " + assetName + " is unpaired");
        if (imagePath.empty() && !dataPath.empty())
            throw ContentLoadException("High-resolution glyph data " + assetName + " is unpaired");
        if (!imagePath.empty()) scale = 0.5f;
    }
    // Exact comparison works because scale is only ever assigned 1 or 0.5. It is still 1 at other
    // content scales and when no double-resolution pair was found.
    if (scale == 1.0f) {
        imagePath = FindFile(assetName, manager, FontImageSuffixes);
        dataPath = FindFile(assetName, manager, FontDataSuffixes);
    }
    if (imagePath.empty()) {
        const std::string root = WithSlashes(manager.RootDirectory());
        const std::string looked = (root.empty() ? "" : root + "/") + WithSlashes(assetName) + FontImageSuffixes[0];
        throw ContentLoadException("Font image not found at " + looked + " (for asset " + assetName + ")");
    }
    if (dataPath.empty())
        throw ContentLoadException("Could not find '" + assetName + FontDataSuffixes[0] + "' beside its font image.");
    std::shared_ptr<Graphics::Texture2D> texture = Graphics::Texture2D::FromPath(device, imagePath);
    // Glyph rectangles are in texels of the page as decoded, also when it was halved to fit.
    texture->SetWidth(texture->SourcePixelWidth());
    texture->SetHeight(texture->SourcePixelHeight());
    texture->UpdateTexCoordScale();
    std::ifstream data(dataPath, std::ios::binary);
    if (!data) throw ContentLoadException("Could not open '" + dataPath + "'.");
    return std::make_shared<Graphics::SpriteFont>(std::move(texture), data, scale, dataPath);
}

std::shared_ptr<Audio::SoundEffect> ContentLoaders::LoadSoundEffect(const std::string& assetName,
                                                                     ContentManager& manager) {
    return std::make_shared<Audio::SoundEffect>(FindFileOrThrow(assetName, manager, SoundSuffixes), false);
}

std::shared_ptr<Media::Song> ContentLoaders::LoadSong(const std::string& assetName, ContentManager& manager) {
    return std::make_shared<Media::Song>(FindFileOrThrow(assetName, manager, SoundSuffixes));
}

}  // namespace Corbel::Framework::Content
