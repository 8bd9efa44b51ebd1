/*
 * Hands ownership of devices and containers to the caller; a container keeps only a plain pointer
 * to its device.
 */
#include "framework/storage/StorageDevice.h"

#include "framework/storage/StorageContainer.h"

namespace Corbel::Framework::Storage {

std::unique_ptr<StorageDevice> StorageDevice::Create() { return std::make_unique<StorageDevice>(); }

std::unique_ptr<StorageContainer> StorageDevice::OpenContainer(const std::string& name) {
    return std::make_unique<StorageContainer>(this, name);
}

}  // namespace Corbel::Framework::Storage
