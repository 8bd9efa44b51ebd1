/*
 * Keeps one level's best run on disk and plays it back by race time while the current run is being
 * sampled. The expected order is LoadContent, then Record each frame, then Finish or Stop. The
 * recording flag links these calls: the first Record that finds a racer body sets it, and Finish
 * or Stop clears it.
 */
#include "game/Characters/RecordedRun.h"

#include <cstdio>
#include <optional>

#include "framework/core/Exceptions.h"
#include "game/Characters/CharacterVariantB.h"
#include "game/Characters/PlayerCharacter.h"
#include "physics/dynamics/Body.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/host/Folders.h"

namespace ZellCore::Characters {

RecordedRun::RecordedRun(const std::string& levelId)
    : character(std::make_unique<CharacterVariantB>(nullptr, 1.0f)), name(RunName(levelId)) {}

RecordedRun::~RecordedRun() = default;

std::string RecordedRun::RunName(const std::string& levelId) {
    const char separator = ::Platform::Folders::DirectorySeparator;
    return ::Platform::Folders::Documents() + separator + Folder + separator + levelId;
}

void RecordedRun::LoadContent(Quenby::Content::ContentCache& content, int lookA, int lookB) {
    try {
        character->LoadContent(content, lookA, lookB);
        artLoaded = true;
    } catch (const Corbel::Framework::Content::ContentLoadException& e) {
        std::fprintf(stderr, "content: recorded run: %s\n", e.what());
    }
    const std::string path = name + CharacterVariantB::RunSuffix;
    // No ghost run from a run file that cannot be taken: it is kept aside, and the next best run is written anew.
    const std::optional<std::string> text = ::Platform::AtomicFile::ReadKeptOrLog("RecordedRun", path, RunFile::MaxFileBytes);
    if (!text) return;
    try {
        character->LoadRunText(*text, path);
    } catch (const Corbel::Framework::Exception& e) {
        // Samples taken in before the exception are dropped, so half a run is never played back.
        character->BestSamples.clear();
        ::Platform::AtomicFile::SetAsideOrLog("RecordedRun", path, e.what());
    }
}

void RecordedRun::Record(const Quenby::Utilities::GameClock& clock, float raceTime, const PlayerCharacter& racer) {
    // Without a body there is no rotation to sample, and the run does not start until one exists.
    if (!racer.GetBody()) return;
    const Corbel::Framework::Vector2 position = racer.GetDisplayPosition();
    if (!recording) {
        character->StartRun(position);
        recording = true;
    }
    character->AddSample(raceTime, position, racer.GetBody()->Rotation(), racer.GetOnGround());
    // Playback is looked up by race time, not by frame count, so runs with different frame rates
    // stay comparable.
    character->DisplayPosition = character->GetPositionAt(raceTime);
    if (artLoaded) character->UpdateAnimation(clock);
}

bool RecordedRun::Finish() {
    if (!recording) return true;
    recording = false;
    // Read before EndRun, so the comparison below shows whether this run lowered the best time. An
    // equal time writes nothing and still returns true.
    const float before = character->GetBestTime();
    character->EndRun();
    if (!(character->GetBestTime() < before)) return true;
    character->SetRunNumber(character->GetRunNumber() + 1);
    const std::string path = name + CharacterVariantB::RunSuffix;
    return ::Platform::AtomicFile::WriteOrLog("RecordedRun", path, character->BestRunText());
}

void RecordedRun::Stop() {
    recording = false;
    character->Stop();
}

void RecordedRun::Draw(Corbel::Framework::Graphics::SpriteBatch& batch) {
    if (artLoaded) character->Draw(batch);
}

}  // namespace ZellCore::Characters
