/*
 * Builds a forked bolt from straight segments, then turns it into short-lived particles. Strike
 * has AddBranch collect the pieces recursively in Segments, emits three points from each, and
 * clears the list for the next bolt. ResetPool or SetCapacity must have filled the pool first, as
 * the constructor only reserves it.
 */
#include "engine/Particles/LightningEmitter.h"

#include "engine/Utilities/MathUtil.h"
#include "engine/Utilities/RandomHelper.h"

namespace Quenby::Particles {

using Utilities::MathUtil;
using Utilities::RandomHelper;

LightningSegment::LightningSegment(Vector2 start, float angle, float length, float width)
    : Start(start), End(start + MathUtil::VectorFromAngle(angle) * length), Width(width) {}

std::vector<Corbel::Framework::Vector2> LightningSegment::GetPoints(int n) const {
    std::vector<Vector2> points;
    if (n <= 0) {
        return points;
    }
    points.reserve(static_cast<std::size_t>(n));
    // Dividing by n rather than n - 1 leaves out End, where the branch's next segment starts, so
    // the joint gets no second point.
    const Vector2 step = (End - Start) / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        points.push_back(Start + step * static_cast<float>(i));
    }
    return points;
}

LightningEmitter::LightningEmitter(int capacity) : ParticleEmitter(capacity) {
    // With no fade-in, particles start at full size; they shrink once a fifth of their life has
    // passed.
    FadeInEnd = 0.0f;
    FadeOutStart = 0.2f;
}

void LightningEmitter::AddBranch(Vector2 start, float angle, float width, int depth) {
    const float length = 24.0f * width;
    Vector2 p = start;
    float a = angle;
    for (int i = 0; i < 7; ++i) {
        Segments.emplace_back(p, a, length, width);
        p = p + MathUtil::VectorFromAngle(a) * length;
        a = a + RandomHelper::NextFloat(-0.2f, 0.2f);
        // The depth limit ends the recursion. Each fork halves the width and so the length: width
        // 8 gives 192-unit segments, its forks 96, 48 and 24. If every segment forked there would
        // be 7 + 49 + 343 + 2401 = 2800.
        if (depth < 3 && RandomHelper::Next(0, 2) == 0) {
            const float turn = RandomHelper::NextFloat(1.0f, 1.2f);
            const float side = RandomHelper::Next(0, 1) == 0 ? 1.0f : -1.0f;
            AddBranch(p, a + turn * side, width / 2.0f, depth + 1);
        }
    }
}

void LightningEmitter::Strike(Vector2 start, float angle, float width) {
    AddBranch(start, angle, width * 0.7f, 0);
    for (const LightningSegment& segment : Segments) {
        for (const Vector2& point : segment.GetPoints(3)) {
            Emit(point, RandomHelper::NextUnitVector(), segment.Width, 0.0f, 0.1f);
        }
    }
    Segments.clear();
}

}  // namespace Quenby::Particles
