// The demo's scenes; add a line for a new scene.
#include "app/demo/DemoScene.h"

namespace ZellCore::Demo {

std::vector<DemoSceneEntry> DemoScenes() {
    return {
        {"rectangles", 0, MakeRectanglesScene},
    };
}

}  // namespace ZellCore::Demo
