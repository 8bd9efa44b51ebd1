// The demo's scenes; add a line for a new scene.
#include "app/demo/DemoScene.h"

namespace ZellCore::Demo {

std::unique_ptr<DemoScene> MakeSpritesScene();

std::vector<DemoSceneEntry> DemoScenes() {
    return {
        {"rectangles", 0, MakeRectanglesScene},
        {"sprites", 10, MakeSpritesScene},
    };
}

}  // namespace ZellCore::Demo
