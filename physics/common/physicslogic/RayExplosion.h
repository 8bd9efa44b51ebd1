#pragma once
// An explosion that pushes bodies by rays cast from its centre at the angular spans the bodies around it show,
// more rays on wider spans: a body hidden behind another gets nothing. Bodies that contain the centre get one
// strong push outwards. A body whose user data is the boolean false lets the rays through; any other user
// data is not looked at.
#include <cstdint>
#include <map>
#include <vector>

#include "framework/math/Vector2.h"
#include "physics/common/physicslogic/PhysicsLogicBase.h"

namespace GirderPhysics::Dynamics {
class Fixture;
}

namespace GirderPhysics::Common::PhysicsLogic {

using Corbel::Framework::Vector2;

// The angular span, seen from the centre, that one body covers.
struct ShapeData {
    Dynamics::Body* Body = nullptr;
    float Max = 0.0f;
    float Min = 0.0f;
};

class RayAngleComparer {
public:
    // Equal angles, and differences that are not a number, compare equal.
    int32_t Compare(float a, float b) const {
        float d = a - b;
        return d > 0 ? 1 : d < 0 ? -1 : 0;
    }
};

// What the query around the centre found: fixtures containing the centre, the others near it, and whether
// the explosion is off because its centre lies inside a shape.
struct ExplosionQuery {
    std::vector<Dynamics::Fixture*> Containing;
    std::vector<Dynamics::Fixture*> Near;
    bool Inside = false;
};

class RayExplosion : public PhysicsLogicBase {
public:
    using ResultMap = std::map<Dynamics::Fixture*, std::vector<Vector2>>;
    static constexpr int MaxContainingShapes = 5;

    explicit RayExplosion(Dynamics::PhysicsWorld* world);

    float EdgeRatio = 0.025f;
    bool IgnoreWhenInsideShape = false;
    float MaxAngle = 0.20943952f;
    int32_t MaxShapes = 100;
    int32_t MinRays = 5;

    // The impulses given per fixture, as (|x|, |y|); the same map each time, cleared first. A force so large
    // that an impulse, or the speed it gives a body, would leave float's range is refused before any body is
    // pushed.
    const ResultMap& Activate(Vector2 position, float radius, float maxForce);

    // The query callback of one activation: records the fixture and always goes on, until the near list is full.
    bool Collect(ExplosionQuery& query, Vector2 centre, Dynamics::Fixture* fixture) const;
    // The spans of the last activation, ascending by angle.
    const std::vector<ShapeData>& Spans() const { return spans_; }

private:
    // One impulse to give, and how the result map records it.
    struct Push {
        Dynamics::Fixture* Fixture;
        Vector2 Impulse;
        Vector2 Point;
        bool AlongSpan;
    };

    void FindSpans(Vector2 centre, float radius, const std::vector<Dynamics::Fixture*>& near);
    void PushAlongSpans(Vector2 centre, float radius, float maxForce, std::vector<Push>& pushes) const;
    void PushContaining(Vector2 centre, float maxForce, const std::vector<Dynamics::Fixture*>& containing,
                        std::vector<Push>& pushes) const;
    static void CheckPushes(const std::vector<Push>& pushes);
    void Apply(const std::vector<Push>& pushes);

    std::vector<ShapeData> spans_;
    ResultMap results_;
    RayAngleComparer comparer_;
};

}  // namespace GirderPhysics::Common::PhysicsLogic
