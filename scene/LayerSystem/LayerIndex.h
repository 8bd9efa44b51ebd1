#pragma once
// A layer number with the text form "<word> <number + 1>".
#include <cstdint>
#include <string>

namespace Quenby::LayerSystem {

class LayerIndex {
public:
    LayerIndex() = default;
    explicit LayerIndex(int32_t index) : Index(index) {}
    // The second blank-separated word, taken as written; fewer than two words is out of range.
    explicit LayerIndex(const char* text);
    explicit LayerIndex(const std::string& text) : LayerIndex(text.c_str()) {}

    std::string ToString() const;

    int32_t Index = 0;
};

}  // namespace Quenby::LayerSystem
