#pragma once
#include "scene/LayerSystem/LayerIndex.h"

namespace Quenby::Editor {

// The editor's layer number: the same value and text form as the layer system's.
using EditorLayerIndex = LayerSystem::LayerIndex;

}  // namespace Quenby::Editor
