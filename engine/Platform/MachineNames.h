#pragma once
// The hardware machine names device detection tests for. The host stand-in reports these too:
// "iPhone4,1" for its phone, "iPhone5,2" for its tall phone, "iPad2,1" for its tablet.
namespace Quenby::Platform::MachineNames {

inline constexpr const char* PhoneFamily = "iPhone";
inline constexpr const char* PhoneFirst = "iPhone1,1";    // model 0
inline constexpr const char* PhoneSecond = "iPhone1,2";   // model 1
inline constexpr const char* PhoneThird = "iPhone2";      // model 2
inline constexpr const char* PhoneFourth = "iPhone3";     // model 3
inline constexpr const char* PhoneFifth = "iPhone4";      // model 4
inline constexpr const char* PhoneSixth = "iPhone5";      // model 5, also every later phone (tall screen)

inline constexpr const char* PlayerFamily = "iPod";
inline constexpr const char* PlayerFirst = "iPod1";       // model 6
inline constexpr const char* PlayerSecond = "iPod2";      // model 7
inline constexpr const char* PlayerThird = "iPod3";       // model 8
inline constexpr const char* PlayerFourth = "iPod4";      // model 9
inline constexpr const char* PlayerFifth = "iPod5";       // model 10, also every later player (tall screen)

inline constexpr const char* TabletFamily = "iPad";
inline constexpr const char* TabletFirst = "iPad1";       // model 11
inline constexpr const char* TabletSecond = "iPad2";      // model 12
inline constexpr const char* TabletThird = "iPad3";       // model 13, also every later tablet

inline constexpr const char* Simulator = "i386";          // model 14

}  // namespace Quenby::Platform::MachineNames
