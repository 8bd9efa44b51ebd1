// The demo's scenes; add a line for a new scene.
#include "app/demo/DemoScene.h"

namespace ZellCore::Demo {

std::unique_ptr<DemoScene> MakeSpritesScene();
std::unique_ptr<DemoScene> MakeEngineBackgroundScene();
std::unique_ptr<DemoScene> MakeEngineDisplayScene();
std::unique_ptr<DemoScene> MakeSoundScene();

std::vector<DemoSceneEntry> DemoScenes() {
    return {
        {"rectangles", 0, MakeRectanglesScene},
        {"engine-background", -10, MakeEngineBackgroundScene},
        {"sprites", 10, MakeSpritesScene},
        {"engine-display", 1000, MakeEngineDisplayScene},
        {"sound", 900, MakeSoundScene},
    };
}

}  // namespace ZellCore::Demo
