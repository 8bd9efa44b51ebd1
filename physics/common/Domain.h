#pragma once
// The range of every quantity the layer hands to the engine, in one place, and the one judge that holds values
// to it. A value outside its range is a bad-argument error naming the parameter, made before anything changes.
//
// How the bounds are chosen. The step multiplies these quantities together: a contact impulse is about
// (1 + restitution) x mass x speed, joints square lengths and lever arms and weigh them against inverse masses,
// a soft joint's stiffness is mass x (2 pi frequency)^2, and everything is divided by the time step. Each bound
// is a power of two picked so that the largest such product of bounds stays below 2^110, a factor of 2^18 under
// float's end, while the game's own worlds (its 60 levels, its racers, the editor and the files it writes) keep
// well inside every bound: positions and anchors a thousand times and more, friction 256 times, restitution
// (the bumpers' 2.2) seven times. Quantities the bounds do not hold by themselves (a force's effect, an
// impulse's, a joint's) are judged by the velocity they give the body.
#include <algorithm>
#include <cmath>

#include "framework/core/Exceptions.h"
#include "framework/math/Vector2.h"

namespace GirderPhysics::Common::Domain {

// A closed range; NaN lies in none. A range with a least magnitude holds 0 but no value nearer 0 than that: a
// spring term that small turns into 1 / 0 in the engine.
struct Range {
    float Low;
    float High;
    // Says what the value must be, for the refusal.
    const char* Message;
    float LeastMagnitude = 0;
};

// Positions, anchors, shape points, joint targets: the game's worlds span a few thousand units. 2^20 squared,
// times the largest mass, stays at 2^72; 2^20 times the largest spin is 2^30.
inline constexpr Range Coordinate{-0x1p20f, 0x1p20f, "The value must lie within 2^20 (1048576) of the origin."};
// A joint's anchor on its body, from the body's origin (an anchor on the world's ground is a position). The body
// carries the anchor round with its turn, and the joints correct the gap between their anchors at once, so an
// anchor r out throws its bodies about by up to 2r a step when the turn is large or its float rounding is (the
// angle's last bit, times r); the solvers also weigh r^2 / inertia against 1 / mass. Boxes of a unit's size on
// anchors 2^17 out threw a world of every joint kind beyond float within a step; 2^10 keeps a factor of 2^7
// below that, and the game's joints hold their bodies within a few units.
inline constexpr Range Anchor{-0x1p10f, 0x1p10f, "A joint's anchor must lie within 1024 units of its body's origin."};
// Radii; a circle reaches no farther than a point may lie.
inline constexpr Range Radius{0.0f, 0x1p20f, "The radius must be a number from 0 to 2^20."};
// Lengths between two points, each within Coordinate, and translation limits.
inline constexpr Range Length{0.0f, 0x1p22f, "The length must be a number from 0 to 2^22."};
inline constexpr Range Translation{-0x1p22f, 0x1p22f, "The translation must lie within 2^22 of 0."};
// Angles, joint angle limits and targets. Racers' wheels turn some thousands of radians in a long race.
inline constexpr Range Angle{-0x1p24f, 0x1p24f, "The angle must lie within 2^24 radians of 0."};
// The angle between two bodies, which a joint keeps as its reference: the difference of two Angles, so that any
// two bodies may be joined.
inline constexpr Range RelativeAngle{2 * Angle.Low, 2 * Angle.High,
                                     "The angle between two bodies must lie within 2^25 radians of 0."};
// Speeds of a body's origin or centre; the engine moves a body at most 2 units a step (120 units/s at 60 Hz).
inline constexpr Range Speed{-0x1p20f, 0x1p20f, "The speed must lie within 2^20 units per second of 0."};
// Spins and motor speeds; the engine turns a body at most a quarter turn a step (94 rad/s at 60 Hz), and a motor
// driving faster than that pushes with all its torque at every step.
inline constexpr Range Spin{-0x1p10f, 0x1p10f, "The spin must lie within 1024 radians per second of 0."};
// What a force or torque may add to a body's speed or spin in a second.
inline constexpr Range Acceleration{-0x1p30f, 0x1p30f,
                                    "The push would speed the body up by more than 2^30 units per second squared."};
// Densities; with shapes of at most Coordinate's size a body weighs what BodyMass allows.
inline constexpr Range Density{0.0f, 0x1p30f, "The density must be a number from 0 to 2^30."};
// A dynamic body's mass: contact impulses are mass x speed, and the solver squares inverse masses. Joints
// between bodies near 2^40 and light ones stepped to NaN in seeded random worlds.
inline constexpr double LeastMass = 0x1p-40, MostMass = 0x1p32;
// Gravity on each axis, and the factor a body takes of it.
inline constexpr Range Gravity{-0x1p16f, 0x1p16f, "Gravity must lie within 2^16 units per second squared of 0."};
inline constexpr Range GravityScale{-0x1p8f, 0x1p8f, "The gravity scale must lie within 256 of 0."};
inline constexpr Range Friction{0.0f, 0x1p8f, "The friction must be a number from 0 to 256."};
inline constexpr Range Restitution{0.0f, 16.0f, "The restitution must be a number from 0 to 16."};
inline constexpr Range Damping{0.0f, 0x1p20f, "The damping must be a number from 0 to 2^20."};
// The time step of a step that advances time: 1 / dt, and the spring terms' dt^2 and 1 / dt^2, stay small.
inline constexpr Range TimeStep{0x1p-16f, 1.0f, "A time step must be from 2^-16 to 1 second."};
// Joints.
inline constexpr Range GearRatio{-0x1p8f, 0x1p8f, "The gear ratio must lie within 256 of 0."};
inline constexpr Range PulleyRatio{0x1p-8f, 0x1p8f, "The pulley ratio must be a number from 1/256 to 256."};
// A soft joint's frequency in hertz; the stiffness it makes is mass x (2 pi f)^2, at most 2^58.
inline constexpr Range Frequency{0.0f, 0x1p10f, "The frequency must be 0 or a number from 2^-10 to 1024 hertz.",
                                 0x1p-10f};
inline constexpr Range DampingRatio{0.0f, 0x1p10f, "The damping ratio must be 0 or a number from 2^-10 to 1024.",
                                    0x1p-10f};
// Box2D's own spring terms for the weld, wheel and distance joints: what Frequency and DampingRatio give at the
// largest mass.
inline constexpr Range Stiffness{0.0f, 0x1p70f, "The stiffness must be 0 or a number from 2^-40 to 2^70.", 0x1p-40f};
inline constexpr Range SpringDamping{0.0f, 0x1p60f, "The spring damping must be 0 or a number from 2^-40 to 2^60.",
                                     0x1p-40f};
// The share of an angle error an angle joint corrects per step, and its softness (below 0 it overshoots).
inline constexpr Range BiasFactor{0.0f, 1.0f, "The bias factor must be a number from 0 to 1."};
inline constexpr Range Softness{-1.0f, 1.0f, "The softness must be a number from -1 to 1."};
// Motors: a motor reaches its speed and then holds it, but one held back (by the engine's turn per step, by
// another joint) pushes with all it has at every step; 2^40 is the largest mass at 256 m/s^2.
inline constexpr Range MotorForce{0.0f, 0x1p40f, "The motor's force or torque must be a number from 0 to 2^40."};
// Friction joints and the mouse joint's pull, bounded as a motor's.
inline constexpr Range JointForce{0.0f, 0x1p40f, "The force or torque must be a number from 0 to 2^40."};

inline bool Within(float value, const Range& range) {
    return value >= range.Low && value <= range.High && (value == 0 || std::fabs(value) >= range.LeastMagnitude);
}

inline bool Within(Corbel::Framework::Vector2 value, const Range& range) {
    return Within(value.X, range) && Within(value.Y, range);
}

// A finite value held at the edge of a range without a least magnitude.
inline float Clamped(float value, const Range& range) { return std::clamp(value, range.Low, range.High); }

inline Corbel::Framework::Vector2 Clamped(Corbel::Framework::Vector2 value, const Range& range) {
    return Corbel::Framework::Vector2(Clamped(value.X, range), Clamped(value.Y, range));
}

// The range's message when the value lies outside it, or null.
template <typename T>
const char* Problem(T value, const Range& range) {
    return Within(value, range) ? nullptr : range.Message;
}

// The judge of the public setters: a bad-argument error naming the parameter.
template <typename T>
void Require(T value, const Range& range, const char* name) {
    if (!Within(value, range)) throw Corbel::Framework::ArgumentOutOfRangeException(name, range.Message);
}

}  // namespace GirderPhysics::Common::Domain
