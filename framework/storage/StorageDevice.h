#pragma once
// A storage device: always connected; its containers are folders under the user's Documents folder.
#include <memory>
#include <string>

namespace Corbel::Framework::Storage {

class StorageContainer;

class StorageDevice {
public:
    static std::unique_ptr<StorageDevice> Create();

    // A new container over the folder of that name (created when missing).
    std::unique_ptr<StorageContainer> OpenContainer(const std::string& name);
    bool IsConnected() const { return true; }
};

}  // namespace Corbel::Framework::Storage
