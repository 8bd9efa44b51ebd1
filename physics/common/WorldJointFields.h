/*
 * Walks the kept values of a joint, so that the file's two directions cannot drift apart in names
 * or order. For kinds backed by a Box2D definition, VisitJointFields copies the definition, hands
 * its members to the visitor and passes the copy to Done; for Range and RelativeAngle it works on
 * the joint itself and Done is not called. The name table turns a joint type into its text and
 * back by position.
 */
#pragma once
// The values the world file keeps per joint kind, described once for the writer and the reader: a visitor is
// handed each value by name (Float, Bool, Vec, and Field for a public field of the layer's own joints) and, for
// a joint Box2D realises, the edited settings at the end (Done). World-anchored and gear joints are not kept.
#include <iterator>
#include <string>

#include "physics/common/WorldFileFormat.h"
#include "physics/dynamics/joints/AngleJoints.h"
#include "physics/dynamics/joints/EngineJoints.h"
#include "physics/dynamics/joints/RangeJoint.h"

namespace GirderPhysics::Common {

// Joint kinds the file writes and reads.
inline bool IsWritableJoint(Dynamics::Joints::JointType type) {
    using T = Dynamics::Joints::JointType;
    // Gear and the World kinds fall to the default. A kind accepted here needs a case in
    // VisitJointFields too, or none of its values would be visited.
    switch (type) {
        case T::Revolute: case T::Prismatic: case T::Distance: case T::Pulley: case T::Line: case T::Weld:
        case T::Friction: case T::Range: case T::RelativeAngle: case T::Rope:
            return true;
        default:
            return false;
    }
}

// Indexed by the numeric value of JointType, so the order has to follow the enum: Revolute is 0,
// Gear 4 and Rope 10. A name put in the middle would shift the later ones in both lookups.
inline constexpr const char* JointTypeNames[] = {
    "Revolute", "Prismatic", "Distance", "Pulley", "Gear", "Line", "Weld", "Friction", "Range", "RelativeAngle",
    "Rope", "WorldMouse", "WorldRevolute", "WorldDistance", "WorldLine", "WorldPrismatic", "WorldAngle",
    "WorldFriction"};

inline const char* JointTypeName(Dynamics::Joints::JointType type) {
    int i = int(type);
    // A value outside the table gives an empty text rather than a read past its end.
    return i >= 0 && i < int(std::size(JointTypeNames)) ? JointTypeNames[i] : "";
}

// By name in any letter case; false for a name that is none.
inline bool ParseJointType(const std::string& name, Dynamics::Joints::JointType& type) {
    std::string lowered = WorldFileFormat::Lowered(name);
    // Kinds the file does not keep are named in the table as well, so gear parses and returns
    // true; IsWritableJoint has to be asked separately. When no name matches, type is left as it
    // was.
    for (int i = 0; i < int(std::size(JointTypeNames)); ++i)
        if (WorldFileFormat::Lowered(JointTypeNames[i]) == lowered) {
            type = Dynamics::Joints::JointType(i);
            return true;
        }
    return false;
}

// The type tag alone picks the static_cast, so it must agree with the joint's real class. Since
// this is a template, V must compile against all the cases, whatever joint comes: its Done has to
// take each pair of joint and definition used below.
template <typename V>
void VisitJointFields(V& v, Dynamics::Joints::Joint& joint) {
    namespace F = WorldFileFormat;
    using namespace Dynamics::Joints;
    switch (joint.GetJointType()) {
        case JointType::Revolute: {
            auto& j = static_cast<RevoluteJoint&>(joint);
            // The definition is a local copy, so what the visitor changes in it reaches the joint
            // only through Done, which therefore comes after the last value.
            b2RevoluteJointDef d = j.Definition();
            v.Bool(F::EnableLimit, d.enableLimit);
            v.Bool(F::EnableMotor, d.enableMotor);
            v.Vec(F::LocalAnchorA, d.localAnchorA);
            v.Vec(F::LocalAnchorB, d.localAnchorB);
            // The angle limits go by LowerLimit and UpperLimit; the sliding joints, Prismatic and
            // Line, use the translation names for theirs.
            v.Float(F::LowerLimit, d.lowerAngle);
            v.Float(F::MaxMotorTorque, d.maxMotorTorque);
            v.Float(F::MotorSpeed, d.motorSpeed);
            v.Float(F::ReferenceAngle, d.referenceAngle);
            v.Float(F::UpperLimit, d.upperAngle);
            v.Done(j, d);
            break;
        }
        case JointType::Prismatic: {
            auto& j = static_cast<PrismaticJoint&>(joint);
            b2PrismaticJointDef d = j.Definition();
            v.Bool(F::EnableLimit, d.enableLimit);
            v.Bool(F::EnableMotor, d.enableMotor);
            v.Vec(F::LocalAnchorA, d.localAnchorA);
            v.Vec(F::LocalAnchorB, d.localAnchorB);
            v.Vec(F::LocalAxis, d.localAxisA);
            v.Float(F::LowerTranslation, d.lowerTranslation);
            v.Float(F::UpperTranslation, d.upperTranslation);
            v.Float(F::MaxMotorForce, d.maxMotorForce);
            v.Float(F::MotorSpeed, d.motorSpeed);
            v.Float(F::ReferenceAngle, d.referenceAngle);
            v.Done(j, d);
            break;
        }
        case JointType::Distance: {
            auto& j = static_cast<DistanceJoint&>(joint);
            b2DistanceJointDef d = j.Definition();
            // These are Box2D's stiffness and damping coefficients, not the frequency and damping
            // ratio that Range keeps, so the two kinds use different names.
            v.Float(F::Damping, d.damping);
            v.Float(F::Stiffness, d.stiffness);
            v.Float(F::Length, d.length);
            v.Float(F::MinLength, d.minLength);
            v.Float(F::MaxLength, d.maxLength);
            v.Vec(F::LocalAnchorA, d.localAnchorA);
            v.Vec(F::LocalAnchorB, d.localAnchorB);
            v.Done(j, d);
            break;
        }
        case JointType::Pulley: {
            auto& j = static_cast<PulleyJoint&>(joint);
            b2PulleyJointDef d = j.Definition();
            // Box2D takes the ground anchors in world coordinates, while the local anchors are
            // relative to their bodies.
            v.Vec(F::GroundAnchorA, d.groundAnchorA);
            v.Vec(F::GroundAnchorB, d.groundAnchorB);
            v.Float(F::LengthA, d.lengthA);
            v.Float(F::LengthB, d.lengthB);
            v.Vec(F::LocalAnchorA, d.localAnchorA);
            v.Vec(F::LocalAnchorB, d.localAnchorB);
            v.Float(F::Ratio, d.ratio);
            v.Done(j, d);
            break;
        }
        case JointType::Line: {
            auto& j = static_cast<LineJoint&>(joint);
            // A line joint is realised as Box2D's wheel joint: the second body slides along
            // localAxisA and turns freely. Stiffness and damping form the spring along that axis,
            // and the motor drives the turning, hence a maximum torque where Prismatic has a
            // maximum force.
            b2WheelJointDef d = j.Definition();
            v.Bool(F::EnableMotor, d.enableMotor);
            v.Vec(F::LocalAnchorA, d.localAnchorA);
            v.Vec(F::LocalAnchorB, d.localAnchorB);
            v.Float(F::MotorSpeed, d.motorSpeed);
            v.Float(F::Damping, d.damping);
            v.Float(F::MaxMotorTorque, d.maxMotorTorque);
            v.Float(F::Stiffness, d.stiffness);
            v.Vec(F::LocalAxis, d.localAxisA);
            v.Bool(F::EnableLimit, d.enableLimit);
            v.Float(F::LowerTranslation, d.lowerTranslation);
            v.Float(F::UpperTranslation, d.upperTranslation);
            v.Done(j, d);
            break;
        }
        case JointType::Weld: {
            auto& j = static_cast<WeldJoint&>(joint);
            b2WeldJointDef d = j.Definition();
            v.Vec(F::LocalAnchorA, d.localAnchorA);
            v.Vec(F::LocalAnchorB, d.localAnchorB);
            v.Float(F::ReferenceAngle, d.referenceAngle);
            // In Box2D a stiffness of zero makes the weld rigid, and a larger one lets it bend
            // like a rotational spring.
            v.Float(F::Stiffness, d.stiffness);
            v.Float(F::Damping, d.damping);
            v.Done(j, d);
            break;
        }
        case JointType::Friction: {
            auto& j = static_cast<FrictionJoint&>(joint);
            b2FrictionJointDef d = j.Definition();
            v.Vec(F::LocalAnchorA, d.localAnchorA);
            v.Vec(F::LocalAnchorB, d.localAnchorB);
            v.Float(F::MaxForce, d.maxForce);
            v.Float(F::MaxTorque, d.maxTorque);
            v.Done(j, d);
            break;
        }
        // The layer's joints keep their settings in public fields, which hold any value: one outside the domain
        // leaves the joint out of the step until it is back, in a loaded world as in the saved one (Field).
        case JointType::Range: {
            auto& j = static_cast<RangeJoint&>(joint);
            // Field is given the joint's own member, so a change made by the visitor takes hold at
            // once, with no later step to apply it.
            v.Field(F::DampingRatio, j.DampingRatio);
            v.Field(F::FrequencyHz, j.Frequency);
            v.Field(F::MaxLength, j.MaxLength);
            v.Field(F::MinLength, j.MinLength);
            v.Field(F::LocalAnchorA, j.LocalAnchorA);
            v.Field(F::LocalAnchorB, j.LocalAnchorB);
            break;
        }
        case JointType::RelativeAngle: {
            auto& j = static_cast<RelativeAngleJoint&>(joint);
            v.Field(F::BiasFactor, j.BiasFactor);
            v.Field(F::MaxImpulse, j.ImpulseLimit);
            v.Field(F::Softness, j.Softness);
            // The target angle is reached through a getter and a setter, so the visitor works on a
            // local copy, and the setter runs only when that copy then differs from the joint's
            // value.
            float target = j.TargetAngle();
            v.Float(F::TargetAngle, target);
            if (target != j.TargetAngle()) j.SetTargetAngle(target);
            break;
        }
        case JointType::Rope: {
            auto& j = static_cast<RopeJoint&>(joint);
            // A rope uses a distance joint's definition, of which only the anchors and the maximum
            // length are kept.
            b2DistanceJointDef d = j.Definition();
            v.Vec(F::LocalAnchorA, d.localAnchorA);
            v.Vec(F::LocalAnchorB, d.localAnchorB);
            // The visitor sees the length before it is raised to the minimum. A length read as 0
            // becomes b2_linearSlop, in both length and maxLength, before Done gets it.
            v.Float(F::MaxLength, d.maxLength);
            // A rope is slack below its length, which is its maximum.
            d.length = d.maxLength = b2Max(d.maxLength, b2_linearSlop);
            v.Done(j, d);
            break;
        }
        default:
            break;
    }
}

}  // namespace GirderPhysics::Common
