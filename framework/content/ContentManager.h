#pragma once
// Loads content by asset name with the loader registered for the requested type, and caches it under that
// name until Unload. Asset names stay inside the root directory: an absolute name or one with a ".." part
// is a content-load error. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "framework/content/IServiceProvider.h"
#include "framework/core/Exceptions.h"

namespace Corbel::Framework::Content {

class ContentManager;

// Makes an asset, or returns null when it cannot be made.
template <typename T>
using ContentLoader = std::function<std::shared_ptr<T>(const std::string& assetName, ContentManager& manager)>;

class ContentManager {
public:
    explicit ContentManager(IServiceProvider* services);
    ContentManager(IServiceProvider* services, const std::string& rootDirectory);
    ContentManager(const ContentManager&) = delete;
    ContentManager& operator=(const ContentManager&) = delete;
    virtual ~ContentManager();

    const std::string& RootDirectory() const { return rootDirectory_; }
    // Only while no asset is loaded.
    void SetRootDirectory(const std::string& value);
    IServiceProvider* ServiceProvider() const { return services_; }
    void SetServiceProvider(IServiceProvider* services) { services_ = services; }

    template <typename T>
    std::shared_ptr<T> Load(const std::string& assetName) {
        return std::static_pointer_cast<T>(LoadErased(assetName, std::type_index(typeid(T))));
    }

    // Disposes every disposable asset and empties the cache; the manager stays usable.
    void Unload();
    bool IsDisposed() const { return disposed_; }
    void Dispose();

    template <typename T>
    static void RegisterLoader(ContentLoader<T> loader) {
        Registration r;
        r.load = [loader = std::move(loader)](const std::string& name, ContentManager& manager) -> std::shared_ptr<void> {
            return loader(name, manager);
        };
        if constexpr (requires(T& t) { t.Dispose(); })
            r.dispose = [](void* object) { static_cast<T*>(object)->Dispose(); };
        Loaders()[std::type_index(typeid(T))] = std::move(r);
    }

    static std::string TypeName(std::type_index type);
    // Throws ContentLoadException when the name (with '\\' read as '/') is absolute or has a ".." part.
    static void CheckAssetName(const std::string& assetName);
    std::string ToString() const { return "ContentManager"; }

private:
    struct Registration {
        std::function<std::shared_ptr<void>(const std::string&, ContentManager&)> load;
        void (*dispose)(void*) = nullptr;
    };
    struct Asset {
        std::type_index type;
        std::shared_ptr<void> object;
        void (*dispose)(void*);
    };
    static std::unordered_map<std::type_index, Registration>& Loaders();
    std::shared_ptr<void> LoadErased(const std::string& assetName, std::type_index type);

    IServiceProvider* services_;
    std::string rootDirectory_;
    std::unordered_map<std::string, Asset> assets_;
    bool disposed_ = false;
};

}  // namespace Corbel::Framework::Content
