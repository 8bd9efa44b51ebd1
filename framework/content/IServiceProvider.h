#pragma once
// Looks a service up by its type; the game's service container is one.
#include <typeindex>
#include <typeinfo>

namespace Corbel::Framework {

class IServiceProvider {
public:
    virtual ~IServiceProvider() = default;
    // The provider registered for the type, or null.
    virtual void* GetService(std::type_index type) const = 0;

    template <typename T>
    T* GetService() const {
        return static_cast<T*>(GetService(std::type_index(typeid(T))));
    }
};

}  // namespace Corbel::Framework
