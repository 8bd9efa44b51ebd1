#pragma once
// A racer that shows a run instead of being driven: timed samples of a racer's path, read from a run file
// or recorded sample by sample, the faster run kept as the best, played back by race time, and drawn as a
// wheel and body with the best run's path and a label.
//
// Its run file is "<name>.xml" (RunFile.h).
#include <cstdint>
#include <string>
#include <vector>

#include "game/Characters/CharacterBase.h"
#include "game/Characters/RunFile.h"

namespace Corbel::Framework {
struct Rectangle;
}

namespace ZellCore::Characters {

class CharacterVariantB : public CharacterBase {
public:
    static constexpr const char* RunSuffix = RunFile::Suffix;
    static constexpr const char* DefaultRunName = "you";
    static constexpr const char* NoBestText = "No best run yet";
    static constexpr const char* BestLabel = "Best ";
    static constexpr const char* ByLabel = " s by ";
    static constexpr const char* NumberLabel = ", run ";
    static constexpr const char* LabelEnd = ".";

    CharacterVariantB(PhysicsWorld* world, float factor);

    // Appends the file's samples to the best run and takes its best time, name and number.
    void LoadRun(const std::string& name);
    // The same with the run file's text, read from path.
    void LoadRunText(const std::string& text, const std::string& path);
    // The run file text of the best run (empty when there is none), in the form LoadRun reads.
    std::string BestRunText() const;
    void StartRun(Vector2 displayPosition);
    void AddSample(float time, Vector2 position, float angle, bool grounded);
    // Keeps the live run as the best, with its time, when it is strictly faster.
    void EndRun();
    void Stop() { Active = false; }
    // 0 without samples.
    float GetLastSampleTime() const;
    // The best run's position at the time (times must not go back); the display position without a run.
    Vector2 GetPositionAt(float time);
    void Follow(const GameClock& clock, float raceTime, const Quenby::Physics::PhysicsObject& object);
    void DrawPath(SpriteBatch& batch, Corbel::Framework::Rectangle view) const;
    void DrawBestLabel(SpriteBatch& batch, const Corbel::Framework::Graphics::SpriteFont& font, Vector2 position,
                       Color colour, int alignment) const;
    std::string BestLabelText() const;

    void Draw(SpriteBatch& batch) override;
    void DrawPartA(SpriteBatch& batch) override;
    void DrawPartC(SpriteBatch& batch) override;
    void DrawPartB(SpriteBatch& batch) override;
    void DrawBody(SpriteBatch& batch) override;
    void DrawWheel(SpriteBatch& batch) override;
    void UpdateAnimation(const GameClock& clock) override;

    bool GetActive() const { return Active; }
    void SetActive(bool v) { Active = v; }
    float GetFactor() const { return Factor; }
    void SetFactor(float v) { Factor = v; }
    const std::string& GetRunName() const { return RunName; }
    void SetRunName(std::string v) { RunName = std::move(v); }
    float GetBestTime() const { return BestTime; }
    void SetBestTime(float v) { BestTime = v; }
    int32_t GetRunNumber() const { return RunNumber; }
    void SetRunNumber(int32_t v) { RunNumber = v; }

    std::vector<PartSpec> LiveSamples;
    std::vector<PartSpec> BestSamples;
    std::string RunPath;
    std::string RunName = DefaultRunName;
    float RecordTimer = 0.0f;
    int32_t PlaybackIndex = 0;
    Vector2 DisplayPosition{0.0f, 0.0f};
    Vector2 FollowPosition{0.0f, 0.0f}, FollowPreviousPosition{0.0f, 0.0f};
    Vector2 FollowVelocity{0.0f, 0.0f}, FollowPreviousVelocity{0.0f, 0.0f};
    float FollowTime = 0.0f, FollowPreviousTime = 0.0f;
    float FollowInterval = 0.1f;
    bool Active = false;
    float Factor;
    float BestTime;
    int32_t RunNumber = 0;

private:
    const PartSpec* PlaybackSample() const;
};

}  // namespace ZellCore::Characters
