#pragma once
// The fixed words and value forms of the world file. Floats are written in their shortest exact form, so a
// saved and loaded world keeps every value; bools are True and False (read in any case); a vector is x, one
// space, y. Element names are compared in any letter case when reading.
#include <box2d/box2d.h>

#include <string>

#include "framework/math/Vector2.h"

namespace GirderPhysics::Common::WorldFileFormat {

using Corbel::Framework::Vector2;

inline constexpr const char* Version = "1";

// Document and sections.
inline constexpr const char* World = "World";
inline constexpr const char* VersionAttribute = "Version";
inline constexpr const char* Gravity = "Gravity";
inline constexpr const char* Shapes = "Shapes";
inline constexpr const char* Fixtures = "Fixtures";
inline constexpr const char* Bodies = "Bodies";
inline constexpr const char* Joints = "Joints";
inline constexpr const char* TypeAttribute = "Type";

// Shapes.
inline constexpr const char* Shape = "Shape";
inline constexpr const char* Radius = "Radius";
inline constexpr const char* Position = "Position";
inline constexpr const char* Vertices = "Vertices";
inline constexpr const char* Vertex = "Vertex";
inline constexpr const char* Centroid = "Centroid";
inline constexpr const char* Vertex1 = "Vertex1";
inline constexpr const char* Vertex2 = "Vertex2";
inline constexpr const char* HasVertex0 = "HasVertex0";
inline constexpr const char* HasVertex3 = "HasVertex3";
inline constexpr const char* Vertex0 = "Vertex0";
inline constexpr const char* Vertex3 = "Vertex3";

// Fixtures (the shape reference is named as the shape element).
inline constexpr const char* Fixture = "Fixture";
inline constexpr const char* Density = "Density";
inline constexpr const char* FilterData = "FilterData";
inline constexpr const char* CategoryBits = "CategoryBits";
inline constexpr const char* MaskBits = "MaskBits";
inline constexpr const char* GroupIndex = "GroupIndex";
inline constexpr const char* Friction = "Friction";
inline constexpr const char* IsSensor = "IsSensor";
inline constexpr const char* Restitution = "Restitution";
inline constexpr const char* UserData = "UserData";
inline constexpr const char* UserDataValue = "Value";

// Bodies (the fixture list is named as the fixtures section).
inline constexpr const char* Body = "Body";
inline constexpr const char* Active = "Active";
inline constexpr const char* AllowSleep = "AllowSleep";
inline constexpr const char* Angle = "Angle";
inline constexpr const char* AngularDamping = "AngularDamping";
inline constexpr const char* AngularVelocity = "AngularVelocity";
inline constexpr const char* Awake = "Awake";
inline constexpr const char* Bullet = "Bullet";
inline constexpr const char* FixedRotation = "FixedRotation";
inline constexpr const char* LinearDamping = "LinearDamping";
inline constexpr const char* LinearVelocity = "LinearVelocity";
inline constexpr const char* FixtureReference = "ID";

// Joints.
inline constexpr const char* Joint = "Joint";
inline constexpr const char* BodyA = "BodyA";
inline constexpr const char* BodyB = "BodyB";
inline constexpr const char* CollideConnected = "CollideConnected";
inline constexpr const char* Breakpoint = "Breakpoint";
inline constexpr const char* EnableLimit = "EnableLimit";
inline constexpr const char* EnableMotor = "EnableMotor";
inline constexpr const char* LocalAnchorA = "LocalAnchorA";
inline constexpr const char* LocalAnchorB = "LocalAnchorB";
inline constexpr const char* LocalAxis = "LocalAxis";
inline constexpr const char* LowerLimit = "LowerLimit";
inline constexpr const char* UpperLimit = "UpperLimit";
inline constexpr const char* LowerTranslation = "LowerTranslation";
inline constexpr const char* UpperTranslation = "UpperTranslation";
inline constexpr const char* MaxMotorTorque = "MaxMotorTorque";
inline constexpr const char* MaxMotorForce = "MaxMotorForce";
inline constexpr const char* MotorSpeed = "MotorSpeed";
inline constexpr const char* ReferenceAngle = "ReferenceAngle";
inline constexpr const char* DampingRatio = "DampingRatio";
inline constexpr const char* FrequencyHz = "FrequencyHz";
inline constexpr const char* Stiffness = "Stiffness";
inline constexpr const char* Damping = "Damping";
inline constexpr const char* Length = "Length";
inline constexpr const char* MinLength = "MinLength";
inline constexpr const char* MaxLength = "MaxLength";
inline constexpr const char* GroundAnchorA = "GroundAnchorA";
inline constexpr const char* GroundAnchorB = "GroundAnchorB";
inline constexpr const char* LengthA = "LengthA";
inline constexpr const char* LengthB = "LengthB";
inline constexpr const char* Ratio = "Ratio";
inline constexpr const char* MaxForce = "MaxForce";
inline constexpr const char* MaxTorque = "MaxTorque";
inline constexpr const char* BiasFactor = "BiasFactor";
inline constexpr const char* MaxImpulse = "MaxImpulse";
inline constexpr const char* Softness = "Softness";
inline constexpr const char* TargetAngle = "TargetAngle";

// Value forms. The readers throw a format error for text that is not a value of the kind, or not a finite one
// unless anyFloat (a public field of the layer's own joints, which holds whatever it was given).
std::string FloatText(float value);
std::string IntText(long value);
std::string BoolText(bool value);
std::string VectorText(Vector2 value);
float ParseFloat(const std::string& text, bool anyFloat = false);
long ParseInt(const std::string& text);
bool ParseBool(const std::string& text);
Vector2 ParseVector(const std::string& text, bool anyFloat = false);
// Lower case, for comparing names.
std::string Lowered(const std::string& text);

}  // namespace GirderPhysics::Common::WorldFileFormat
