/*
 * Caches loaded assets by name and finds the loader for a type in one table shared by all
 * managers. Loading checks the name, returns a cached object of the same type, and otherwise runs
 * the loader and stores its result. Unload disposes and forgets the assets, after which the
 * manager can load again; Dispose does so for good.
 */
#include "framework/content/ContentManager.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

namespace Corbel::Framework::Content {

ContentManager::ContentManager(IServiceProvider* services) : ContentManager(services, std::string()) {}

ContentManager::ContentManager(IServiceProvider* services, const std::string& rootDirectory) : services_(services) {
    if (!services) throw ArgumentNullException("serviceProvider");
    SetRootDirectory(rootDirectory);
}

ContentManager::~ContentManager() {
    if (!disposed_) Dispose();
}

// A function-local static is built on first use, so registering from another file's static
// initialiser works too.
std::unordered_map<std::type_index, ContentManager::Registration>& ContentManager::Loaders() {
    static std::unordered_map<std::type_index, Registration> loaders;
    return loaders;
}

std::string ContentManager::TypeName(std::type_index type) {
    int status = 0;
    // The demangled text is allocated with malloc, hence the free below; on failure the raw name
    // is used and free accepts the null.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

void ContentManager::CheckAssetName(const std::string& assetName) {
    std::string name = assetName;
    std::replace(name.begin(), name.end(), '\\', '/');
    bool parent = false;
    // Compares whole parts between slashes: a/../b is refused, while a..b passes.
    for (size_t start = 0; start <= name.size() && !parent;) {
        const size_t end = std::min(name.find('/', start), name.size());
        parent = name.compare(start, end - start, "..") == 0;
        start = end + 1;
    }
    if (parent || (!name.empty() && name.front() == '/'))
        throw ContentLoadException("The asset name '" + assetName + "' leads out of the content folder.");
}

void ContentManager::SetRootDirectory(const std::string& value) {
    if (disposed_) throw ObjectDisposedException(ToString());
    if (!assets_.empty()) throw InvalidOperationException("The root directory cannot change while assets are loaded.");
    rootDirectory_ = value;
}

std::shared_ptr<void> ContentManager::LoadErased(const std::string& assetName, std::type_index type) {
    if (disposed_) throw ObjectDisposedException(ToString());
    if (assetName.empty()) throw ArgumentNullException("assetName");
    CheckAssetName(assetName);
    if (auto it = assets_.find(assetName); it != assets_.end()) {
        if (it->second.type == type) return it->second.object;
        throw ContentLoadException("Cannot load '" + assetName + "' as " + TypeName(type) +
                                   "; it is already loaded as " + TypeName(it->second.type));
    }
    auto loader = Loaders().find(type);
    if (loader == Loaders().end()) throw ContentLoadException("No loader is registered for the type: " + TypeName(type));
    // The result is stored only after success, so a failed load leaves no entry and can be tried
    // again.
    std::shared_ptr<void> object = loader->second.load(assetName, *this);
    if (!object) throw ContentLoadException("Could not load asset '" + assetName + "'");
    assets_.emplace(assetName, Asset{type, object, loader->second.dispose});
    return object;
}

void ContentManager::Unload() {
    if (disposed_) throw ObjectDisposedException(ToString());
    // Objects are disposed in place, even when callers still hold shared pointers to them.
    for (auto& [name, asset] : assets_)
        if (asset.dispose) asset.dispose(asset.object.get());
    assets_.clear();
}

void ContentManager::Dispose() {
    if (disposed_) return;
    // Must come before the flag is set, since Unload throws on a disposed manager.
    Unload();
    disposed_ = true;
}

}  // namespace Corbel::Framework::Content
