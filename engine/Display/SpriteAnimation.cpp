/*
 * Steps a frame index through a sprite sheet over time and draws the matching cell. The
 * SpriteAnimation constructors funnel into one that stores the timing and lets SpriteSheet load
 * and cut the texture. AnimationPlayer::Play picks the animation, Update passes the clock's
 * seconds to Advance, and Draw turns the current index into a source rectangle. The player reads
 * frame time, count and looping from the animation on each Advance, so changes to them take effect
 * at the next one.
 */
#include "engine/Display/SpriteAnimation.h"

#include "engine/Utilities/GameClock.h"

namespace Quenby::Display {

namespace {
constexpr float DefaultFrameTime = 0.03f;
}

SpriteAnimation::SpriteAnimation(Content::ContentCache& cache, const std::string& name, int columns)
    : SpriteAnimation(cache, name, columns, 1, columns, DefaultFrameTime, true) {}

SpriteAnimation::SpriteAnimation(Content::ContentCache& cache, const std::string& name, int columns,
                                 float frameTimeValue, bool loopingValue)
    : SpriteAnimation(cache, name, columns, 1, columns, frameTimeValue, loopingValue) {}

SpriteAnimation::SpriteAnimation(Content::ContentCache& cache, const std::string& name, int columns, int rows)
    : SpriteAnimation(cache, name, columns, rows, columns * rows, DefaultFrameTime, true) {}

SpriteAnimation::SpriteAnimation(Content::ContentCache& cache, const std::string& name, int columns, int rows,
                                 int frameCountValue)
    : SpriteAnimation(cache, name, columns, rows, frameCountValue, DefaultFrameTime, true) {}

SpriteAnimation::SpriteAnimation(Content::ContentCache& cache, const std::string& name, int columns, int rows,
                                 float frameTimeValue, bool loopingValue)
    : SpriteAnimation(cache, name, columns, rows, columns * rows, frameTimeValue, loopingValue) {}

SpriteAnimation::SpriteAnimation(Content::ContentCache& cache, const std::string& name, int columns, int rows,
                                 int frameCountValue, float frameTimeValue, bool loopingValue)
    : SpriteSheet(cache, name, columns, rows),
      frameTime(frameTimeValue),
      frameCount(frameCountValue),
      looping(loopingValue) {}

void AnimationPlayer::Play(const SpriteAnimation* a) { Play(a, 0); }

void AnimationPlayer::Play(const SpriteAnimation* a, int startFrame) {
    // Asking again for the current animation lets it run on and ignores startFrame, so Play can be
    // called every update without restarting it.
    if (a == animation) {
        return;
    }
    finished = false;
    frameIndex = startFrame;
    animation = a;
}

void AnimationPlayer::Update(const Utilities::GameClock& clock) { Advance(clock.ElapsedSeconds()); }

void AnimationPlayer::Advance(float seconds) {
    // Cleared on each call, so finished reports what happened in this step and does not stay set.
    finished = false;
    elapsed += seconds;
    if (animation == nullptr) {
        return;
    }
    const double frameTime = animation->GetFrameTime();
    if (!(frameTime > 0.0)) {
        return;  // a frame time of zero would step forever
    }
    const int last = animation->GetFrameCount() - 1;
    // A long update can cross several frames, and the remainder is kept so timing does not drift.
    // With a frame time of 0.1 and 0.25 seconds added from zero, frame 0 becomes frame 2 and about
    // 0.05 stays in elapsed.
    while (elapsed > frameTime) {
        elapsed -= frameTime;
        if (frameIndex == last) {
            if (animation->GetLooping()) {
                frameIndex = 0;
            } else {
                // The index stays on the last frame, and finished is set again whenever another
                // frame time passes.
                finished = true;
            }
        } else {
            frameIndex += 1;
            // Arriving at the last frame counts as finished, before that frame has been shown for
            // its time, and for looping animations too.
            if (frameIndex == last) {
                finished = true;
            }
        }
    }
}

void AnimationPlayer::Draw(SpriteBatch& batch, Vector2 position, float rotation, float scale, Color color,
                           SpriteEffects effects) const {
    if (animation == nullptr || !animation->GetTexture()) {
        return;
    }
    const int columns = animation->GetColumns();
    // Frames are numbered along the rows: with 4 columns, frame 5 is column 1, row 1. Init keeps
    // columns at 1 or more, so the division is valid.
    const int column = frameIndex % columns;
    const int row = frameIndex / columns;
    const Corbel::Framework::Rectangle source(column * animation->GetFrameWidth(), row * animation->GetFrameHeight(),
                                              animation->GetFrameWidth(), animation->GetFrameHeight());
    batch.Draw(animation->GetTexture(), position, source, color, rotation, animation->GetOrigin(), scale, effects,
               0.0f);
}

void AnimationPlayer::Draw(SpriteBatch& batch, Vector2 position, float rotation, float scale) const {
    Draw(batch, position, rotation, scale, Color(255, 255, 255, 255), SpriteEffects::None);
}

void AnimationPlayer::Draw(SpriteBatch& batch, Vector2 position, float rotation, float scale,
                           SpriteEffects effects) const {
    Draw(batch, position, rotation, scale, Color(255, 255, 255, 255), effects);
}

}  // namespace Quenby::Display
