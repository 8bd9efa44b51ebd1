#pragma once
// What the session core knows of a piece of server data it hands to the post queue: its URL.
#include <string>

class VLServerData {
public:
    virtual ~VLServerData() = default;
    virtual std::string url() const = 0;
};
