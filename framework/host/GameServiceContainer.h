#pragma once
// One provider object per service type. Providers are not owned by the container.
#include <type_traits>
#include <typeindex>
#include <vector>

#include "framework/content/IServiceProvider.h"
#include "framework/host/Disposable.h"

namespace Corbel::Framework {

class GameServiceContainer : public IServiceProvider {
public:
    using IServiceProvider::GetService;
    // A second provider for the same type is a DuplicateKeyException.
    void AddService(std::type_index type, void* provider, IDisposable* disposable = nullptr);
    void RemoveService(std::type_index type);
    void* GetService(std::type_index type) const override;

    template <typename T>
    void AddService(T* provider) {
        IDisposable* disposable = nullptr;
        if constexpr (std::is_polymorphic_v<T>) disposable = dynamic_cast<IDisposable*>(provider);
        AddService(std::type_index(typeid(T)), provider, disposable);
    }

    // Each disposable provider once, in registration order.
    std::vector<IDisposable*> DisposableProviders() const;

private:
    struct Entry {
        std::type_index type;
        void* provider;
        IDisposable* disposable;
    };
    std::vector<Entry> entries_;
};

}  // namespace Corbel::Framework
