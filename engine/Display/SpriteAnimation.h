/*
 * Separates what an animation is from where its playback stands. SpriteAnimation adds timing,
 * frame count and looping to a sheet, while AnimationPlayer keeps the index and elapsed time and
 * points to the animation as const. Several players can therefore share one animation, each at its
 * own frame.
 */
#pragma once

#include "engine/Display/SpriteSheet.h"
#include "framework/math/Color.h"
#include "framework/graphics/SpriteEffects.h"

namespace Quenby::Utilities {
class GameClock;
}

namespace Quenby::Display {

// An animation on a sprite sheet: how many frames, how long each lasts, whether it loops.
class SpriteAnimation : public ZellCore::Display::SpriteSheet {
public:
    // A single row in which each column is a frame, looping at the default frame time.
    SpriteAnimation(Content::ContentCache& cache, const std::string& name, int columns);
    SpriteAnimation(Content::ContentCache& cache, const std::string& name, int columns, float frameTime,
                    bool looping);
    SpriteAnimation(Content::ContentCache& cache, const std::string& name, int columns, int rows);
    // For a grid that is not full, such as 4 x 3 cells with 10 frames. Argument types pick between
    // this and the overload taking a frame time and looping flag, so write the time as a float.
    SpriteAnimation(Content::ContentCache& cache, const std::string& name, int columns, int rows, int frameCount);
    SpriteAnimation(Content::ContentCache& cache, const std::string& name, int columns, int rows, float frameTime,
                    bool looping);
    SpriteAnimation(Content::ContentCache& cache, const std::string& name, int columns, int rows, int frameCount,
                    float frameTime, bool looping);

    float GetFrameTime() const { return frameTime; }
    void SetFrameTime(float value) { frameTime = value; }
    int GetFrameCount() const { return frameCount; }
    void SetFrameCount(int value) { frameCount = value; }
    bool GetLooping() const { return looping; }
    void SetLooping(bool value) { looping = value; }

private:
    float frameTime;
    int frameCount;
    bool looping;
};

// Plays one animation at a time for one object and draws its current frame.
class AnimationPlayer {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Color = Corbel::Framework::Color;
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using SpriteEffects = Corbel::Framework::SpriteEffects;

    AnimationPlayer() = default;

    void Play(const SpriteAnimation* animation);
    void Play(const SpriteAnimation* animation, int startFrame);
    void Update(const Utilities::GameClock& clock);
    // Advances by the given seconds, as Update does with the clock's elapsed seconds.
    void Advance(float seconds);

    void Draw(SpriteBatch& batch, Vector2 position, float rotation, float scale, Color color,
              SpriteEffects effects) const;
    void Draw(SpriteBatch& batch, Vector2 position, float rotation, float scale) const;
    void Draw(SpriteBatch& batch, Vector2 position, float rotation, float scale, SpriteEffects effects) const;

    const SpriteAnimation* GetAnimation() const { return animation; }
    // Swaps the pointer alone: frame index, elapsed time and finished stay as they were, whereas
    // Play also sets the index and clears finished.
    void SetAnimation(const SpriteAnimation* value) { animation = value; }
    bool GetFinished() const { return finished; }
    void SetFinished(bool value) { finished = value; }
    int GetFrameIndex() const { return frameIndex; }
    void SetFrameIndex(int value) { frameIndex = value; }
    double GetElapsed() const { return elapsed; }

private:
    // Not owned; the animation must outlive its use here. Null means nothing is drawn.
    const SpriteAnimation* animation = nullptr;
    // Seconds not yet turned into frame steps; Play does not reset them.
    double elapsed = 0.0;
    bool finished = false;
    int frameIndex = 0;
};

}  // namespace Quenby::Display
