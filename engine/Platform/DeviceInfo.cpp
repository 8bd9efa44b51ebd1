/*
 * Turns the host's version text and machine name into the static device fields that other code
 * reads. Detect runs the whole chain: version, family, model index, then the performance factor
 * looked up by that index. SetModel enters the chain from the other end, with a model index from
 * which the factor and family follow.
 */
#include "engine/Platform/DeviceInfo.h"

#include "engine/Platform/MachineNames.h"
#include "engine/Utilities/Parser.h"
#include "platform/host/DeviceFacts.h"

namespace Quenby::Platform {
namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

void DeviceInfo::Detect() {
    const ::Platform::DeviceFacts& facts = ::Platform::DeviceFacts::Current();
    const std::string& version = facts.SystemVersion;
    if (!version.empty()) {
        // Without a dot, find returns npos and substr takes the whole text, so both "6.1" and "6"
        // give 6.
        size_t dot = version.find('.');
        OSMajorVersion = Utilities::Parser::ParseInt(version.substr(0, dot));
    } else {
        OSMajorVersion = 4;
    }
    // The default for names that Classify does not recognise, and for the simulator, whose branch
    // sets only the model index.
    Family = FamilyPhone;
    if (facts.MachineName.empty()) return;  // the kernel reported no machine name
    MachineName = facts.MachineName;
    Classify(MachineName);
    ComputePerformanceFactor();
}

// The first two phones need an exact match because they differ only after the comma; the others
// match on a part of the name. "iPad2,1" gives the tablet family and model 12. A name that fits no
// branch leaves both fields as they were.
void DeviceInfo::Classify(const std::string& name) {
    namespace N = MachineNames;
    if (Contains(name, N::PhoneFamily)) {
        Family = FamilyPhone;
        if (name == N::PhoneFirst) ModelIndex = 0;
        else if (name == N::PhoneSecond) ModelIndex = 1;
        else if (Contains(name, N::PhoneThird)) ModelIndex = 2;
        else if (Contains(name, N::PhoneFourth)) ModelIndex = 3;
        else if (Contains(name, N::PhoneFifth)) ModelIndex = 4;
        else ModelIndex = 5;
    } else if (Contains(name, N::PlayerFamily)) {
        Family = FamilyPhone;
        if (Contains(name, N::PlayerFirst)) ModelIndex = 6;
        else if (Contains(name, N::PlayerSecond)) ModelIndex = 7;
        else if (Contains(name, N::PlayerThird)) ModelIndex = 8;
        else if (Contains(name, N::PlayerFourth)) ModelIndex = 9;
        else ModelIndex = 10;
    } else if (Contains(name, N::TabletFamily)) {
        Family = FamilyTablet;
        if (Contains(name, N::TabletFirst)) ModelIndex = 11;
        else if (Contains(name, N::TabletSecond)) ModelIndex = 12;
        else ModelIndex = 13;
    } else if (name == N::Simulator) {
        ModelIndex = 14;
    }
}

void DeviceInfo::ComputePerformanceFactor() {
    // Indexed by ModelIndex, so the order must follow the numbers given in Classify: model 12 gets
    // 2.0. An index outside the table keeps the previous factor.
    static const float factors[] = {0.5f, 0.75f, 1.0f, 1.0f, 1.5f, 2.0f, 0.1f, 0.25f,
                                    0.5f, 1.0f,  1.5f, 1.0f, 2.0f, 2.0f, 1.0f, 1.0f};
    if (ModelIndex >= 0 && ModelIndex < int(std::size(factors))) PerformanceFactor = factors[ModelIndex];
}

// Model 14 and other indexes outside both ranges leave Family unchanged.
void DeviceInfo::UpdateFamilyFromModel() {
    if (ModelIndex >= 0 && ModelIndex <= 10) Family = FamilyPhone;
    else if (ModelIndex >= 11 && ModelIndex <= 13) Family = FamilyTablet;
}

void DeviceInfo::SetModel(int model) {
    ModelIndex = model;
    ComputePerformanceFactor();
    UpdateFamilyFromModel();
}

}  // namespace Quenby::Platform
