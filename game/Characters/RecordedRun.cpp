#include "game/Characters/RecordedRun.h"

#include <cstdio>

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
    std::string why;
    if (!::Platform::AtomicFile::Read(path, &why)) {
        if (!why.empty()) std::fprintf(stderr, "RecordedRun: the run file '%s' cannot be read (%s); no ghost run\n", path.c_str(), why.c_str());
        return;
    }
    try {
        character->LoadRun(name);
    } catch (const Corbel::Framework::Exception& e) {
        character->BestSamples.clear();
        std::fprintf(stderr, "RecordedRun: %s; no ghost run\n", e.what());
    }
}

void RecordedRun::Record(const Quenby::Utilities::GameClock& clock, float raceTime, const PlayerCharacter& racer) {
    if (!racer.GetBody()) return;
    const Corbel::Framework::Vector2 position = racer.GetDisplayPosition();
    if (!recording) {
        character->StartRun(position);
        recording = true;
    }
    character->AddSample(raceTime, position, racer.GetBody()->Rotation(), racer.GetOnGround());
    character->DisplayPosition = character->GetPositionAt(raceTime);
    if (artLoaded) character->UpdateAnimation(clock);
}

bool RecordedRun::Finish() {
    if (!recording) return true;
    recording = false;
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
