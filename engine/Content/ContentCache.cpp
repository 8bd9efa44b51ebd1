/*
 * Indexes the content files once at construction, then turns each requested name into a concrete
 * file name and keeps the loaded object until its priority is unloaded. LoadErased drives this: it
 * checks the name, lets Resolve choose between shared, device, language and tablet forms with the
 * help of the index, and stores the object in the slot of the priority. Each slot has its own
 * manager, so one priority can be emptied without touching the others. Files added after
 * construction are not in the index.
 */
#include "engine/Content/ContentCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/Platform/DeviceInfo.h"
#include "framework/content/ContentLoaders.h"
#include "framework/graphics/SpriteFont.h"
#include "framework/graphics/Texture2D.h"

namespace Quenby::Content {

namespace fs = std::filesystem;
using Corbel::Framework::Graphics::SpriteFont;
using Corbel::Framework::Graphics::Texture2D;
using Quenby::Platform::DeviceInfo;

// DeviceInfo::Family has to be set before this runs, since it picks the device folder. The index
// must be complete before the statics load, because Load goes through Resolve, which reads it.
ContentCache::ContentCache(Corbel::Framework::IServiceProvider* services, const std::string& rootDirectory) {
    DeviceFolder = DeviceInfo::Family == DeviceInfo::FamilyTablet ? TabletFolder : PhoneFolder;
    LanguageSuffix = CurrentLanguage();
    DeviceFolderPath = rootDirectory + "/" + DeviceFolder;
    SharedFolderPath = rootDirectory + SharedFolderText;
    for (CachePriority p : {CachePriority::Persistent, CachePriority::Shared, CachePriority::Screen})
        slots_[p].Manager = std::make_unique<Corbel::Framework::Content::ContentManager>(services, rootDirectory);
    for (const std::string& path : ListContentFiles(rootDirectory)) {
        if (path.empty()) continue;
        // The extra 1 skips the slash after the root, so rootDirectory is expected without a
        // trailing one: "Content/Shared/ui/button.png" becomes "Shared/ui/button".
        const std::string name = ContentNameOf(path, rootDirectory.size() + 1);
        const size_t marker = name.find(TabletMarker);
        if (marker == std::string::npos) {
            ContentNames.push_back(name);
            listed_.insert(name);
        } else {
            // The marker is cut out and the name kept apart from listed_: "Shared/ui/button~hd" is
            // stored as "Shared/ui/button", the form Resolve looks up.
            tabletVariants_.insert(name.substr(0, marker) + name.substr(marker + std::strlen(TabletMarker)));
        }
    }

    // Missing primitives leave their statics empty rather than stopping the game.
    auto loadStatic = [&](auto& target, const char* name) {
        using T = typename std::decay_t<decltype(target)>::element_type;
        try {
            target = Load<T>(name);
        } catch (const Corbel::Framework::Exception& e) {
            // The statics are shared by all caches, so an object set by an earlier cache is
            // dropped here.
            target.reset();
            std::fprintf(stderr, "ContentCache: no '%s': %s\n", name, e.what());
        }
    };
    loadStatic(Pixel, PixelName);
    loadStatic(LineTexture, LineTextureName);
    loadStatic(SmallMarker, SmallMarkerName);
    loadStatic(LargeMarker, LargeMarkerName);
    loadStatic(DebugFont, DebugFontName);
}

std::string ContentCache::CurrentLanguage() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (!value || !*value) continue;
        std::string code(value);
        code = code.substr(0, code.find_first_of("_.@"));
        // "de_DE.UTF-8" gives "de". "C.UTF-8" gives "C", which ends the search with "en" even if a
        // later variable names a language.
        if (code == "C" || code == "POSIX" || code.empty()) break;
        return code;
    }
    return "en";
}

std::vector<std::string> ContentCache::ListContentFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    // Links to folders are followed (a bundle may link a content folder in from elsewhere); a link to a folder the
    // walk is already inside is not, so that a loop of links ends.
    auto identity = [](const fs::path& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? std::make_pair(st.st_dev, st.st_ino) : std::make_pair(dev_t(0), ino_t(0));
    };
    std::vector<std::pair<dev_t, ino_t>> inside = {identity(folder)};
    const auto options = fs::directory_options::skip_permission_denied | fs::directory_options::follow_directory_symlink;
    for (auto it = fs::recursive_directory_iterator(folder, options, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // inside holds the folders from the root down to the one containing this entry, so it has
        // depth + 1 elements; coming back out of a subfolder trims it. An entry at depth 0 leaves
        // just the root.
        inside.resize(size_t(it.depth()) + 1);
        // The entry's path is the folder's followed by its own part, taken off as text: resolving each path
        // through the file system would read every folder above it for links (thousands of calls at start-up)
        // and would name a linked file after its target.
        std::error_code kind;
        if (it->is_regular_file(kind)) files.push_back(folder + "/" + it->path().lexically_relative(folder).generic_string());
        else if (it->is_directory(kind)) {
            const auto id = identity(it->path());
            if (std::find(inside.begin(), inside.end(), id) != inside.end()) it.disable_recursion_pending();
            else inside.push_back(id);
        }
    }
    // Directory order is unspecified; sorting gives the same list for the same files.
    std::sort(files.begin(), files.end());
    return files;
}

std::string ContentCache::ContentNameOf(const std::string& path, size_t rootLength) {
    std::string name = path;
    std::replace(name.begin(), name.end(), '\\', '/');
    name = rootLength < name.size() ? name.substr(rootLength) : std::string();
    using Corbel::Framework::Content::ContentLoaders;
    for (const auto* list : {&ContentLoaders::FontImageHighResolutionSuffixes, &ContentLoaders::FontDataHighResolutionSuffixes,
                             &ContentLoaders::FontImageSuffixes, &ContentLoaders::FontDataSuffixes}) {
        for (const std::string& suffix : *list)
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                return name.substr(0, name.size() - suffix.size());
    }
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    // Only a dot in the last path part starts a file type, so "ui.v2/button" stays whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
    return name;
}

bool ContentCache::Listed(const std::string& name) const {
    return listed_.count(name) != 0;
}

// For "ui/title" with language "de", a listed "Shared/ui/title" wins over the device folder and
// gives way to "Shared/ui/titlede" if that is listed; on a tablet a shared texture then gets "~hd"
// when that variant exists. A name not in the shared folder becomes "iPad/ui/title" or
// "iPhone/ui/title" without a check, so a missing file shows only on loading.
std::string ContentCache::Resolve(const std::string& name, bool isTexture) const {
    std::string shared = SharedPrefix + name;
    bool inShared = Listed(shared);
    bool tabletVariant = inShared && isTexture && DeviceInfo::Family == DeviceInfo::FamilyTablet;
    std::string candidate = inShared ? shared : DeviceFolder + name;
    std::string localized = candidate + LanguageSuffix;
    std::string result = Listed(localized) ? localized : candidate;
    if (tabletVariant) {
        if (tabletVariants_.count(result)) return result + TabletMarker;
        if (missingVariants_.insert(result).second)
            std::fprintf(stderr, "ContentCache: no tablet picture '%s%s'; the plain one is used\n", result.c_str(),
                         TabletMarker);
    }
    return result;
}

ContentCache::Slot& ContentCache::SlotFor(CachePriority priority) {
    auto it = slots_.find(priority);
    if (it == slots_.end()) throw Corbel::Framework::KeyNotFoundException();
    return it->second;
}

std::shared_ptr<void> ContentCache::LoadErased(const std::string& name, CachePriority priority, std::type_index type,
                                               Loader load) {
    Corbel::Framework::Content::ContentManager::CheckAssetName(name);
    Slot& slot = SlotFor(priority);
    std::string key = Resolve(name, type == std::type_index(typeid(Texture2D)));
    auto it = slot.Assets.find(key);
    if (it == slot.Assets.end()) {
        // A load that throws leaves neither an entry nor a count, so the next request tries again.
        std::shared_ptr<void> object = load(*slot.Manager, key);
        it = slot.Assets.emplace(key, Entry{type, std::move(object)}).first;
        ++LoadCount;
    }
    // Load casts the erased pointer without a check of its own, so the type stored with the entry
    // must match the one asked for.
    if (it->second.Type != type) throw Corbel::Framework::InvalidCastException();
    return it->second.Object;
}

void ContentCache::Unload(CachePriority priority) {
    Slot& slot = SlotFor(priority);
    slot.Assets.clear();
    slot.Manager->Unload();
}

void ContentCache::UnloadAll() {
    Unload(CachePriority::Persistent);
    Unload(CachePriority::Shared);
    Unload(CachePriority::Screen);
}

bool ContentCache::HasName(const std::string& text) const {
    // Looks for each fragment inside text, case-sensitively; an empty fragment matches any text.
    return std::any_of(RegisteredNames.begin(), RegisteredNames.end(),
                       [&](const std::string& fragment) { return text.find(fragment) != std::string::npos; });
}

}  // namespace Quenby::Content
