#pragma once

#include <vector>

#include "engine/Particles/ParticleEmitter.h"

namespace Quenby::Particles {

// One straight piece of a bolt.
class LightningSegment {
public:
    using Vector2 = Corbel::Framework::Vector2;

    LightningSegment(Vector2 start, float angle, float length, float width);

    // n points from the start toward the end; the end itself is not included.
    std::vector<Vector2> GetPoints(int n) const;

    Vector2 Start;
    Vector2 End;
    float Width;
};

// A branching bolt made of short-lived particles.
class LightningEmitter : public ParticleEmitter {
public:
    explicit LightningEmitter(int capacity);

    void Strike(Vector2 start, float angle, float width);
    void AddBranch(Vector2 start, float angle, float width, int depth);

    std::vector<LightningSegment> Segments;
};

}  // namespace Quenby::Particles
