#pragma once
// The recorded-run character in a race: the level's best run, kept in the Documents folder, plays back by
// race time while the player's run is recorded frame by frame; a finish that beats the best run replaces
// it (written crash-safely). A run file that cannot be read is named and kept aside.
#include <memory>
#include <string>

#include "framework/math/Vector2.h"

namespace Corbel::Framework::Graphics {
class SpriteBatch;
}
namespace Quenby::Content {
class ContentCache;
}
namespace Quenby::Utilities {
class GameClock;
}

namespace ZellCore::Characters {

class CharacterVariantB;
class PlayerCharacter;

class RecordedRun {
public:
    // Below the Documents folder: "Runs/<level id>.xml".
    static constexpr const char* Folder = "Runs";

    explicit RecordedRun(const std::string& levelId);
    ~RecordedRun();

    static std::string RunName(const std::string& levelId);
    // Loads the character's art and the level's best run when there is one.
    void LoadContent(Quenby::Content::ContentCache& content, int lookA, int lookB);
    // Records the racer at the race time (the first call starts the run) and moves the playback there.
    void Record(const Quenby::Utilities::GameClock& clock, float raceTime, const PlayerCharacter& racer);
    // Ends the run at the finish; a faster run becomes the best and is saved. False when saving failed.
    bool Finish();
    // A lost run is not compared.
    void Stop();
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch);

    CharacterVariantB& Character() { return *character; }
    bool IsRecording() const { return recording; }

private:
    std::unique_ptr<CharacterVariantB> character;
    std::string name;
    bool recording = false;
    bool artLoaded = false;
};

}  // namespace ZellCore::Characters
