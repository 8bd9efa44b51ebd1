/*
 * Reads a layer number from two-word text and writes one back as text.
 */
#include "scene/LayerSystem/LayerIndex.h"

#include <sstream>

#include "engine/Utilities/Parser.h"
#include "framework/core/Exceptions.h"
#include "scene/LayerSystem/LevelFormat.h"

namespace Quenby::LayerSystem {

LayerIndex::LayerIndex(const char* text) {
    // Null text leaves Index at 0.
    if (!text) return;
    std::istringstream words(text);
    std::string first, second;
    // The first word must be present but is not compared with anything.
    if (!(words >> first >> second)) throw Corbel::Framework::ArgumentOutOfRangeException("text", "A layer index needs two words.");
    Index = Utilities::Parser::ParseInt(second);
}

std::string LayerIndex::ToString() const {
    // Widened to 64 bits first, so that adding 1 to the largest int32_t cannot overflow.
    return std::string(LevelFormat::LayerIndexWord) + " " + std::to_string(static_cast<int64_t>(Index) + 1);
}

}  // namespace Quenby::LayerSystem
