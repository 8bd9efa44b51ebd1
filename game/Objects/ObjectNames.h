/*
 * Holds the fixed texts by which the level objects are recognised and configured. Kind names take
 * their text from ContentNames, while tags and property names are spelled out here. An obstacle's
 * constructor puts its tag on with SetTag, its ToString returns the kind name, and the property
 * names are the keys under which SetProperty stores a number and GetProperty finds it again.
 */
#pragma once
// The kind names (the first word of a level record and each kind's text form) and the body tag texts of
// the level object kinds, and the tag texts the racer reacts to that no kind carries.
#include "content/ContentNames.h"

namespace ZellCore::Objects::ObjectNames {

// Level records begin with these texts, so changing one in ContentNames stops existing levels from
// finding the kind.
inline constexpr const char* SpinningPickupKind = ContentNames::KindSpinningPickup;
inline constexpr const char* SparklePickupKind = ContentNames::KindSparklePickup;
inline constexpr const char* PickupAKind = ContentNames::KindPickupA;
inline constexpr const char* PickupBKind = ContentNames::KindPickupB;
inline constexpr const char* PickupCKind = ContentNames::KindPickupC;
inline constexpr const char* PickupDKind = ContentNames::KindPickupD;
inline constexpr const char* PickupEKind = ContentNames::KindPickupE;
inline constexpr const char* PulsingPickupKind = ContentNames::KindPulsingPickup;
inline constexpr const char* DirectionPickupKind = ContentNames::KindDirectionPickup;
inline constexpr const char* ForceFieldKind = ContentNames::KindForceField;
inline constexpr const char* SmashBlockKind = ContentNames::KindSmashBlock;
inline constexpr const char* BumperAKind = ContentNames::KindBumperA;
inline constexpr const char* BumperBKind = ContentNames::KindBumperB;
inline constexpr const char* FloatingBlockKind = ContentNames::KindFloatingBlock;
inline constexpr const char* AirVentKind = ContentNames::KindAirVent;
inline constexpr const char* CountedObjectKind = ContentNames::KindCountedObject;
inline constexpr const char* WallColumnKind = ContentNames::KindWallColumn;
inline constexpr const char* GapGateKind = ContentNames::KindGapGate;

inline constexpr const char* SpinningPickupTag = "spinner";
inline constexpr const char* SparklePickupTag = "sparkle";
inline constexpr const char* DirectionPickupTag = "arrow";
inline constexpr const char* PickupATag = "phase";
inline constexpr const char* PickupBTag = "colours";
inline constexpr const char* PickupCTag = "flames";
inline constexpr const char* PickupDTag = "wings";
inline constexpr const char* PickupETag = "ram";
// Shared by BumperA and BumperB, so the tag alone can not tell the two apart.
inline constexpr const char* BumperTag = "bumper";
inline constexpr const char* FloatingBlockTag = "floater";
inline constexpr const char* GapGateTag = "gate";
inline constexpr const char* WallColumnTag = "wall";
inline constexpr const char* AirVentTag = "vent";
inline constexpr const char* SmashBlockTag = "smash";
inline constexpr const char* PulsingPickupTag = "pulsar";
// The tag of CountedObject, whose kind name is CountedObjectKind.
inline constexpr const char* SwingBarTag = "swingbar";
inline constexpr const char* ForceFieldTag = "field";
// Acted on by the racer, carried by no kind.
inline constexpr const char* SlowZoneTag = "slowzone";
inline constexpr const char* IgnoredWheelTag = "nowheel1";

// Property names.
inline constexpr const char* AngleProperty = "Angle";
// Read by both ForceField, where the sign picks the ring's colour, and AirVent, which raises
// values below 0.5 to 0.5.
inline constexpr const char* StrengthProperty = "Strength";
// Used as a flag: zero lays the smash block on its side, any other value keeps it upright.
inline constexpr const char* UprightProperty = "Upright";
inline constexpr const char* ScaleProperty = "Scale";
// An angle in radians that is added to the swing before the sine is taken.
inline constexpr const char* PhaseProperty = "Phase";
inline constexpr const char* SpeedProperty = "Speed";
// The height of the gate's opening in display units.
inline constexpr const char* GapProperty = "Gap";

}  // namespace ZellCore::Objects::ObjectNames
