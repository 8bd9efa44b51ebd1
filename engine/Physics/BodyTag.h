#pragma once
// What a physics body belongs to, for collision handlers to tell what they hit.
#include <any>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quenby::Physics {

class BodyTag {
public:
    BodyTag(std::string tag, float value, int32_t code) : Tag(std::move(tag)), Code(code), Value(value) {}

    std::string Tag;
    // Named values of the owner (a level object's properties) for the handlers that touch it.
    std::map<std::string, float> Properties;
    std::vector<std::any> Items;  // the users' own bookkeeping
    int32_t Code;
    float Value;
};

}  // namespace Quenby::Physics
