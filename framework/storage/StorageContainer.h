#pragma once
// A named folder under the user's Documents folder.
#include <string>

namespace Corbel::Framework::Storage {

class StorageDevice;

class StorageContainer {
public:
    // Path = Documents folder, separator, name; the folder is made when it does not exist.
    // A name that is empty, ".", ".." or holds a separator is an ArgumentException (it would leave the
    // Documents folder); a folder that cannot be made is an IOException.
    StorageContainer(StorageDevice* device, const std::string& name);

    const std::string& Path() const { return path_; }
    const std::string& ContainerName() const { return name_; }
    StorageDevice* Device() const { return device_; }

    // The folder that holds the application's executable.
    static std::string TitleLocation();

    void Dispose() {}

private:
    std::string path_;
    StorageDevice* device_;
    std::string name_;
};

}  // namespace Corbel::Framework::Storage
