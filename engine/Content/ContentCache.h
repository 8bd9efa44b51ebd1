#pragma once
// The one entry for loading images, fonts, sounds and songs: by name through the shared folder, the
// device folder, a language variant and the tablet variant of shared textures, kept per priority. A name
// that is absolute or has a ".." part is a content-load error. A shared texture without its tablet
// variant is loaded from its plain file on a tablet, and said so once.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/content/ContentManager.h"
#include "framework/core/Exceptions.h"

namespace Corbel::Framework::Graphics {
class Texture2D;
class SpriteFont;
}  // namespace Corbel::Framework::Graphics

namespace Quenby::Content {

enum class CachePriority : int32_t { Persistent = 0, Shared = 1, Screen = 2 };

class ContentCache {
public:
    static constexpr const char* RootName = "Content";
    static constexpr const char* TabletFolder = "iPad/";
    static constexpr const char* PhoneFolder = "iPhone/";
    static constexpr const char* SharedFolderText = "/Shared/";
    static constexpr const char* SharedPrefix = "Shared/";
    static constexpr const char* TabletMarker = "~hd";
    static constexpr const char* PixelName = "Engine/pixel";
    static constexpr const char* LineTextureName = "Engine/line";
    static constexpr const char* SmallMarkerName = "Engine/marker_small";
    static constexpr const char* LargeMarkerName = "Engine/marker_large";
    static constexpr const char* DebugFontName = "Fonts/debug";

    ContentCache(Corbel::Framework::IServiceProvider* services, const std::string& rootDirectory);

    template <typename T>
    std::shared_ptr<T> Load(const std::string& name, CachePriority priority = CachePriority::Persistent) {
        return std::static_pointer_cast<T>(LoadErased(name, priority, std::type_index(typeid(T)),
                                                      [](Corbel::Framework::Content::ContentManager& m, const std::string& key) {
                                                          return std::shared_ptr<void>(m.Load<T>(key));
                                                      }));
    }

    template <typename T>
    std::string ResolveName(const std::string& name) const {
        return Resolve(name, std::is_same_v<T, Corbel::Framework::Graphics::Texture2D>);
    }

    void Unload(CachePriority priority);
    void UnloadAll();
    void AddName(const std::string& fragment) { RegisteredNames.push_back(fragment); }
    bool HasName(const std::string& text) const;

    // Every file below folder, subfolders included, sorted; none when the folder is missing.
    static std::vector<std::string> ListContentFiles(const std::string& folder);
    // A file path as a content name: '\' as '/', without the root prefix and without its file type
    // (the loaders' suffixes, or whatever follows the file name's last '.').
    static std::string ContentNameOf(const std::string& path, size_t rootLength);

    std::vector<std::string> ContentNames;
    std::string DeviceFolder;
    std::vector<std::string> RegisteredNames;
    std::string DeviceFolderPath;
    std::string SharedFolderPath;
    std::string LanguageSuffix;

    static inline int32_t LoadCount = 0;
    static inline std::shared_ptr<Corbel::Framework::Graphics::Texture2D> Pixel;
    static inline std::shared_ptr<Corbel::Framework::Graphics::Texture2D> LineTexture;
    static inline std::shared_ptr<Corbel::Framework::Graphics::Texture2D> SmallMarker;
    static inline std::shared_ptr<Corbel::Framework::Graphics::Texture2D> LargeMarker;
    static inline std::shared_ptr<Corbel::Framework::Graphics::SpriteFont> DebugFont;

    // The language code of the current locale ("en" when none is set).
    static std::string CurrentLanguage();

private:
    using Loader = std::shared_ptr<void> (*)(Corbel::Framework::Content::ContentManager&, const std::string&);
    struct Entry {
        std::type_index Type;
        std::shared_ptr<void> Object;
    };
    struct Slot {
        std::unique_ptr<Corbel::Framework::Content::ContentManager> Manager;
        std::unordered_map<std::string, Entry> Assets;
    };

    std::string Resolve(const std::string& name, bool isTexture) const;
    bool Listed(const std::string& name) const;
    std::shared_ptr<void> LoadErased(const std::string& name, CachePriority priority, std::type_index type, Loader load);
    Slot& SlotFor(CachePriority priority);

    std::map<CachePriority, Slot> slots_;
    // ContentNames as a set, for Listed.
    std::unordered_set<std::string> listed_;
    // The names (without the marker) whose tablet variant is there, and those reported missing.
    std::unordered_set<std::string> tabletVariants_;
    mutable std::unordered_set<std::string> missingVariants_;
};

}  // namespace Quenby::Content
