// A scatter generator's description file: strips filled or skipped, never a crash or an endless strip.
#include "engine/AssetSystem/ScatterGenerator.h"
#include "engine/Utilities/RandomHelper.h"
#include "framework/core/Exceptions.h"
#include "tests/fuzz/FuzzContent.h"

// Writes the input to a scratch file, since the generator reads from a path. The content is built
// once and shared by all runs, while the file is overwritten each time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ZellFuzz::Content content({"Hills/rock"}, "iPhone", 100, 40);
    const std::string file = ZellFuzz::Scratch() + "/scatter.xml";
    ZellFuzz::WriteFile(file, data, size);
    // Reseeding before each run keeps random draws from depending on the inputs run earlier, so a
    // failing input can be replayed alone.
    Quenby::Utilities::RandomHelper::Initialize(1);
    size_t placed = 0;
    try {
        Quenby::AssetSystem::ScatterGenerator generator([&](const Quenby::AssetSystem::ScatterPlacement&) { ++placed; },
                                                        [](float) {}, file);
        generator.Generate(*content.cache);
    } catch (const Corbel::Framework::Exception&) {
    }
    return 0;
}
