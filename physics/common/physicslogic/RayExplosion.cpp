/*
 * Pushes the bodies around a point in two phases: all pushes are worked out and judged first, then
 * given, so a refused explosion moves nothing. Activate has a box query sort fixtures through
 * Collect into those containing the centre and those near it. FindSpans turns the near ones into
 * angular spans, PushAlongSpans casts rays over these, and PushContaining adds the pushes for the
 * containing ones. CheckPushes then tests the combined effect, and Apply gives the impulses and
 * fills the result map.
 */
#include "physics/common/physicslogic/RayExplosion.h"

#include <algorithm>
#include <cmath>

#include "physics/Settings.h"
#include "physics/common/FiniteChecks.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace GirderPhysics::Common::PhysicsLogic {

using Collision::Shapes::CircleShape;
using Collision::Shapes::PolygonShape;
using Collision::Shapes::ShapeType;
using Dynamics::Body;
using Dynamics::BodyType;
using Dynamics::Fixture;

namespace {

constexpr float ExplosionPi = 3.1415927f;
constexpr float ExplosionTwoPi = 6.2831855f;
constexpr float EdgeOffsetLimit = 0.03490658f;

float AngleTo(Vector2 from, Vector2 to) { return std::atan2(to.Y - from.Y, to.X - from.X); }

// A difference of angles brought into [-pi, pi).
float Wrap(float difference) {
    // fmod keeps the sign of its first operand, so a negative remainder is moved up one turn. A
    // difference of 3.5 becomes 0.358 here and comes out as -2.783, the same direction.
    float d = std::fmod(difference - ExplosionPi, ExplosionTwoPi);
    if (d < 0) d += ExplosionTwoPi;
    return d - ExplosionPi;
}

b2Transform TransformOf(const Body* body) {
    Vector2 p = body->Position();
    return b2Transform(b2Vec2(p.X, p.Y), b2Rot(body->Rotation()));
}

bool Transparent(const Body* body) {
    // The pointer form of any_cast gives null for another type instead of throwing, so foreign
    // user data reads as not transparent.
    const bool* flag = std::any_cast<bool>(&body->UserData);
    return flag && !*flag;
}

}  // namespace

RayExplosion::RayExplosion(Dynamics::PhysicsWorld* world) : PhysicsLogicBase(world, PhysicsLogicKind::Explosion) {}

// A containing fixture past MaxContainingShapes is dropped without ending the query, while a full
// near list ends it.
bool RayExplosion::Collect(ExplosionQuery& query, Vector2 centre, Fixture* fixture) const {
    if (fixture->TestPoint(centre)) {
        if (IgnoreWhenInsideShape)
            query.Inside = true;
        else if (int(query.Containing.size()) < MaxContainingShapes)
            query.Containing.push_back(fixture);
        return true;
    }
    if (int(query.Near.size()) < MaxShapes) query.Near.push_back(fixture);
    // With the near list full, nothing more is taken into account.
    return int(query.Near.size()) < MaxShapes;
}

const RayExplosion::ResultMap& RayExplosion::Activate(Vector2 position, float radius, float maxForce) {
    RequireFinite(position, "position");
    RequireFinite(radius, "radius");
    RequireFinite(maxForce, "maxForce");
    // Cleared only after the arguments pass, so a call refused above leaves the previous results
    // and spans readable.
    results_.clear();
    spans_.clear();
    if (!World()) return results_;
    ExplosionQuery query;
    AABB box{position - Vector2(radius, radius), position + Vector2(radius, radius)};
    World()->QueryAABB([&](Fixture* f) { return Collect(query, position, f); }, box);
    if (query.Inside) return results_;
    FindSpans(position, radius, query.Near);
    std::vector<Push> pushes;
    PushAlongSpans(position, radius, maxForce, pushes);
    PushContaining(position, maxForce, query.Containing, pushes);
    CheckPushes(pushes);
    Apply(pushes);
    return results_;
}

// Every near polygon or circle of a dynamic body adds the two angles that bound it as seen from
// the centre. Sorted, the angles cut the full turn into sectors, and one ray through the middle of
// a sector finds the body in front there. Neighbouring sectors with the same body become one span.
void RayExplosion::FindSpans(Vector2 centre, float radius, const std::vector<Fixture*>& near) {
    std::vector<float> angles;
    angles.reserve(near.size() * 2);
    for (Fixture* fixture : near) {
        const Body* body = fixture->GetBody();
        // Other bodies get no span, but the rays below still hit them, so they shield what is
        // behind.
        if (body->GetBodyType() != BodyType::Dynamic) continue;
        VertexList outline;
        Vector2 centroid;
        if (fixture->ShapeType() == ShapeType::Polygon) {
            const auto& polygon = static_cast<const PolygonShape&>(fixture->Shape());
            outline = polygon.Vertices();
            const b2Vec2& c = static_cast<const b2PolygonShape&>(polygon.Engine()).m_centroid;
            centroid = Vector2(c.x, c.y);
        } else if (fixture->ShapeType() == ShapeType::Circle) {
            const auto& circle = static_cast<const CircleShape&>(fixture->Shape());
            float r = circle.Radius();
            centroid = circle.Position();
            outline = VertexList{centroid + Vector2(r, 0), centroid + Vector2(0, r), centroid + Vector2(-r, 0),
                                 centroid + Vector2(0, -r)};
        } else {
            continue;
        }
        float toCentroid = AngleTo(centre, body->GetWorldPoint(centroid));
        float largest = -Settings::MaxFloat, smallest = Settings::MaxFloat;
        float largestAngle = 0, smallestAngle = 0;
        for (Vector2 point : outline) {
            float angle = AngleTo(centre, body->GetWorldPoint(point));
            // Compared relative to the centroid, since atan2 jumps at pi. With the centroid at 3.1
            // and a point at -3.1, the raw -6.2 wraps to 0.083, just past the centroid.
            float difference = Wrap(angle - toCentroid);
            if (difference > largest) {
                largest = difference;
                largestAngle = angle;
            }
            if (difference < smallest) {
                smallest = difference;
                smallestAngle = angle;
            }
        }
        angles.push_back(smallestAngle);
        angles.push_back(largestAngle);
    }
    std::sort(angles.begin(), angles.end(), [&](float a, float b) { return comparer_.Compare(a, b) < 0; });

    bool rayMissed = true;
    size_t n = angles.size();
    for (size_t i = 0; i < n; ++i) {
        size_t next = i + 1 == n ? 0 : i + 1;
        if (angles[i] == angles[next]) continue;
        // The last sector runs from the largest angle across pi to the smallest, which is
        // therefore raised by a turn: 3.0 and -3.0 give a middle of 3.14, not 0.
        float mid = i + 1 == n ? (angles[0] + ExplosionTwoPi + angles[i]) / 2 : (angles[i] + angles[next]) / 2;
        Vector2 end = centre + Vector2(std::cos(mid), std::sin(mid)) * radius;
        Fixture* hit = nullptr;
        // Returning -1 passes a fixture by, and returning the fraction shortens the ray to this
        // hit, so hit ends as the nearest fixture not passed by.
        World()->RayCast(
            [&](Fixture* f, Vector2, Vector2, float fraction) -> float {
                // A body the explosion leaves alone still stands in the way of what lies behind it.
                if (IsActiveOn(f->GetBody()) && Transparent(f->GetBody())) return -1.0f;
                hit = f;
                return fraction;
            },
            centre, end);
        if (hit && hit->GetBody()->GetBodyType() == BodyType::Dynamic) {
            Body* body = hit->GetBody();
            // A span is extended only if the last ray hit a dynamic body, so a gap or a static
            // body in between starts a new one.
            if (!spans_.empty() && spans_.back().Body == body && !rayMissed) {
                spans_.back().Max = angles[next];
            } else {
                spans_.push_back(ShapeData{body, angles[next], angles[i]});
            }
            // The last sector ends at the first angle, so a body lying across that angle has its
            // two spans joined here. A last span from 2.8 to -3.0 and a first from -3.0 to -2.5
            // become one from -3.483 to -2.5, Min being lowered by whole turns until it is below
            // Max.
            if (spans_.size() > 1 && i + 1 == n && spans_.back().Body == spans_.front().Body &&
                spans_.back().Max == spans_.front().Min) {
                spans_.front().Min = spans_.back().Min;
                spans_.pop_back();
                while (!(spans_.front().Min < spans_.front().Max)) spans_.front().Min -= ExplosionTwoPi;
            }
            while (!spans_.empty() && !(spans_.back().Min < spans_.back().Max)) spans_.back().Min -= ExplosionTwoPi;
            rayMissed = false;
        } else {
            rayMissed = true;
        }
    }
}

void RayExplosion::PushAlongSpans(Vector2 centre, float radius, float maxForce, std::vector<Push>& pushes) const {
    for (const ShapeData& span : spans_) {
        if (!IsActiveOn(span.Body)) continue;
        float arc = span.Max - span.Min;
        float offset = std::min(EdgeOffsetLimit, EdgeRatio * arc);
        // Rays are added when MinRays would stand further apart than MaxAngle. With the defaults,
        // an arc of 1 has an offset of 0.025 at each end; (0.95 - 4 * 0.2094) / 0.2094 is 0.54, so
        // one ray is added and six stand 0.19 apart. A narrow arc gives a negative count, which
        // becomes 0.
        int inserted = int(std::ceil((arc - 2 * offset - float(MinRays - 1) * MaxAngle) / MaxAngle));
        if (!(inserted > 0)) inserted = 0;
        int rays = std::max(1, MinRays + inserted);
        float step = rays > 1 ? (arc - 2 * offset) / float(rays - 1) : 0.0f;
        b2Transform transform = TransformOf(span.Body);
        // A counted sweep: an angle stepped by a tiny step could fail to advance.
        for (int k = 0; k < rays; ++k) {
            float angle = span.Min + offset + float(k) * step;
            Vector2 direction(std::cos(angle), std::sin(angle));
            Vector2 p1 = centre;
            Vector2 p2 = centre + direction * radius;
            float closest = Settings::MaxFloat;
            Vector2 hitPoint = Vector2::Zero;
            for (Fixture* fixture : span.Body->FixtureList()) {
                b2RayCastInput input{b2Vec2(p1.X, p1.Y), b2Vec2(p2.X, p2.Y), 50.0f};
                b2RayCastOutput output{b2Vec2(0, 0), 0.0f};
                bool hit = fixture->Shape().Engine().RayCast(&output, input, transform, 0);
                if (!hit) output = b2RayCastOutput{b2Vec2(0, 0), 0.0f};
                if (hit && output.fraction < closest) {
                    closest = output.fraction;
                    hitPoint = p2 * closest + p1 * (1 - closest);
                }
                // Each ray carries its share of the arc in degrees, fading linearly to nothing at
                // the radius: an arc of 1, six rays and a hit at a quarter of the radius give
                // about 7.2 times maxForce.
                float size = arc / float(rays) * maxForce * 180.0f / ExplosionPi * (1 - std::min(1.0f, closest));
                Vector2 normal(output.normal.x, output.normal.y);
                // Scaled by the cosine between ray and surface normal, so a grazing hit pushes
                // little. After a miss the normal is zero, and the empty push still leaves an
                // entry in the result map.
                Vector2 impulse = direction * (Vector2::Dot(direction * size, -normal));
                pushes.push_back(Push{fixture, impulse, hitPoint, true});
                if (closest > 1) hitPoint = p2;
            }
        }
    }
}

void RayExplosion::PushContaining(Vector2 centre, float maxForce, const std::vector<Fixture*>& containing,
                                  std::vector<Push>& pushes) const {
    for (Fixture* fixture : containing) {
        Body* body = fixture->GetBody();
        if (!IsActiveOn(body)) continue;
        // Nothing fades with distance here: the impulse grows with the offset of the shape's
        // centroid from the centre and is zero if they coincide.
        float size = float(MinRays) * maxForce * 180.0f / ExplosionPi;
        Vector2 local = Vector2::Zero;
        if (fixture->ShapeType() == ShapeType::Circle) {
            local = static_cast<const CircleShape&>(fixture->Shape()).Position();
        } else if (fixture->ShapeType() == ShapeType::Polygon) {
            const b2Vec2& c = static_cast<const b2PolygonShape&>(fixture->Shape().Engine()).m_centroid;
            local = Vector2(c.x, c.y);
        }
        Vector2 point = body->GetWorldPoint(local);
        pushes.push_back(Push{fixture, (point - centre) * size, point, false});
    }
}

// Every impulse finite, and every pushed body's speed and spin after all its pushes inside the layer's domain,
// which keeps the contacts that stop it afterwards finite. Judged before any body is pushed.
void RayExplosion::CheckPushes(const std::vector<Push>& pushes) {
    struct Motion {
        b2Vec2 velocity;
        float spin;
    };
    std::map<const Body*, Motion> motion;
    for (const Push& push : pushes) {
        if (!IsFinite(push.Impulse))
            throw Corbel::Framework::ArgumentOutOfRangeException("maxForce", "The explosion's impulses leave float's range.");
        // Also a push of nothing is given at its point, which the body judges as a position.
        if (!Domain::Within(push.Point, Domain::Coordinate))
            throw Corbel::Framework::ArgumentOutOfRangeException("radius", "The explosion would push at a point beyond "
                                                                           "the layer's positions.");
        const Body* body = push.Fixture->GetBody();
        if (body->GetBodyType() != BodyType::Dynamic || push.Impulse == Vector2::Zero) continue;
        const Vector2 v = body->LinearVelocity();
        // Starts from the body's present motion on its first push only. Later pushes add to that
        // total, so pushes that are too much only together are caught.
        auto [it, added] = motion.try_emplace(body, Motion{b2Vec2(v.X, v.Y), body->AngularVelocity()});
        const Vector2 centre = body->WorldCenter();
        const b2Vec2 j(push.Impulse.X, push.Impulse.Y);
        const b2Vec2 r = b2Vec2(push.Point.X, push.Point.Y) - b2Vec2(centre.X, centre.Y);
        Motion& m = it->second;
        m.velocity += body->InverseMass() * j;
        m.spin += body->InverseInertia() * b2Cross(r, j);
        if (!Domain::Within(Vector2(m.velocity.x, m.velocity.y), Domain::Speed) || !Domain::Within(m.spin, Domain::Spin))
            throw Corbel::Framework::ArgumentOutOfRangeException("maxForce",
                                                                 "The explosion would push a body beyond the speed or "
                                                                 "spin a body may have.");
    }
}

void RayExplosion::Apply(const std::vector<Push>& pushes) {
    for (const Push& push : pushes) {
        push.Fixture->GetBody()->ApplyLinearImpulse(push.Impulse, push.Point);
        // Pushes along spans come first and append one entry per ray. A containing fixture's
        // impulse is recorded with its signs, and only if the fixture has no entry yet, though it
        // is given either way.
        if (push.AlongSpan)
            results_[push.Fixture].push_back(Vector2(std::fabs(push.Impulse.X), std::fabs(push.Impulse.Y)));
        else if (!results_.count(push.Fixture))
            results_[push.Fixture].push_back(push.Impulse);
    }
}

}  // namespace GirderPhysics::Common::PhysicsLogic
