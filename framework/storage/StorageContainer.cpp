/*
 * Turns a name into a folder on disk. The constructor throws if the name is refused or the folder
 * cannot be made, so a finished object means that step succeeded.
 */
#include "framework/storage/StorageContainer.h"

#include <filesystem>
#include <system_error>

#include "framework/core/Exceptions.h"
#include "platform/host/Folders.h"

namespace Corbel::Framework::Storage {

StorageContainer::StorageContainer(StorageDevice* device, const std::string& name) : device_(device), name_(name) {
    // Tested before the path is built, so a refused name creates nothing. A zero character is
    // refused too, since C-style path calls would end the name there.
    if (name.empty() || name == "." || name == ".." ||
        name.find(Platform::Folders::DirectorySeparator) != std::string::npos || name.find('\0') != std::string::npos)
        throw ArgumentException("A container name is one folder name inside the Documents folder.", "name");
    path_ = Platform::Folders::Documents() + Platform::Folders::DirectorySeparator + name;
    std::string why;
    if (Platform::Folders::MakeFolders(path_, &why) != Platform::Folders::Making::Made)
        throw IOException("Cannot make the storage folder: " + why);
}

std::string StorageContainer::TitleLocation() { return Platform::Folders::Executable(); }

}  // namespace Corbel::Framework::Storage
