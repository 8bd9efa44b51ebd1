/*
 * Checks how a device's facts become a family, model and performance factor, and how these choose
 * the screen's size and scale. Detect() reads the current DeviceFacts into the static fields of
 * DeviceInfo; BackBuffer::Choose() reads those fields with an orientation mask and updates Screen
 * and DisplayScale. Screen::SetResolution() also reads the family and system version, so they must
 * be set before it. As this state is static and outlives a test, tests that depend on it start
 * with ResetDevice().
 */
#include <gtest/gtest.h>

#include "engine/Display/BackBuffer.h"
#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "framework/core/Exceptions.h"
#include "platform/host/DeviceFacts.h"

using Quenby::Display::BackBuffer;
using Quenby::Display::Screen;
using Quenby::Platform::DeviceInfo;

namespace {

// Clears what earlier tests left in DeviceInfo and Screen. The current DeviceFacts stay as they
// were, so a test that calls Detect() must set its own.
void ResetDevice() {
    DeviceInfo::Family = 0;
    DeviceInfo::ModelIndex = 0;
    DeviceInfo::PerformanceFactor = 0.0f;
    DeviceInfo::DisplayScale = 0.0f;
    DeviceInfo::OSMajorVersion = 0;
    DeviceInfo::MachineName.clear();
    Screen::ForceScale1 = false;
    // Comes after the family and version are cleared, because the flags are worked out from them.
    // A height of 1 keeps 0 / 0 out of the aspect ratio.
    Screen::SetResolution(0, 1);
}

struct Machine {
    const char* name;
    int family;
    int model;
    float factor;
};

TEST(DeviceInfo, MachineNamesClassifyToFamilyModelAndPerformanceFactor) {
    // Later or bare names fall to the newest model of their kind: "iPhone6,1" and "iPhone" both
    // give 5, as "iPhone5,2" does. Names of no known kind give model 0 with factor 0.5. "i386"
    // must match exactly, so the one with a trailing space is unknown too.
    const Machine machines[] = {
        {"iPhone1,1", 1, 0, 0.5f},  {"iPhone1,2", 1, 1, 0.75f}, {"iPhone2,1", 1, 2, 1.0f}, {"iPhone3,1", 1, 3, 1.0f},
        {"iPhone3,3", 1, 3, 1.0f},  {"iPhone4,1", 1, 4, 1.5f},  {"iPhone5,2", 1, 5, 2.0f}, {"iPhone6,1", 1, 5, 2.0f},
        {"iPhone", 1, 5, 2.0f},     {"iPod1,1", 1, 6, 0.1f},    {"iPod2,1", 1, 7, 0.25f},  {"iPod3,1", 1, 8, 0.5f},
        {"iPod4,1", 1, 9, 1.0f},    {"iPod5,1", 1, 10, 1.5f},   {"iPad1,1", 2, 11, 1.0f},  {"iPad2,5", 2, 12, 2.0f},
        {"iPad3,4", 2, 13, 2.0f},   {"iPad4,1", 2, 13, 2.0f},   {"i386", 1, 14, 1.0f},     {"x86_64", 1, 0, 0.5f},
        {"i386 ", 1, 0, 0.5f},
    };
    for (const auto& m : machines) {
        SCOPED_TRACE(m.name);
        ResetDevice();
        ::Platform::DeviceFacts facts = ::Platform::DeviceFacts::ForDevice("phone", "5.1");
        // Replaces only the name; the version stays "5.1", whose major part is the 5 expected
        // below.
        facts.MachineName = m.name;
        ::Platform::DeviceFacts::SetCurrent(facts);
        DeviceInfo::Detect();
        EXPECT_EQ(DeviceInfo::OSMajorVersion, 5);
        EXPECT_EQ(DeviceInfo::MachineName, m.name);
        EXPECT_EQ(DeviceInfo::Family, m.family);
        EXPECT_EQ(DeviceInfo::ModelIndex, m.model);
        EXPECT_EQ(DeviceInfo::PerformanceFactor, m.factor);
    }
}

TEST(DeviceInfo, TheHostsDevicesLandOnTheirModels) {
    // The models agree with the table above: 4 is "iPhone4,1", 5 is "iPhone5,2" and 12 is
    // "iPad2,5".
    const std::pair<const char*, int> devices[] = {{"phone", 4}, {"phone-tall", 5}, {"tablet", 12}};
    for (auto [device, model] : devices) {
        ResetDevice();
        ::Platform::DeviceFacts::SetCurrent(::Platform::DeviceFacts::ForDevice(device, "6.1"));
        DeviceInfo::Detect();
        EXPECT_EQ(DeviceInfo::ModelIndex, model) << device;
        EXPECT_EQ(DeviceInfo::OSMajorVersion, 6);
    }
}

TEST(DeviceInfo, NoMachineNameOrVersionStopsEarly) {
    ResetDevice();
    ::Platform::DeviceFacts facts;
    ::Platform::DeviceFacts::SetCurrent(facts);
    DeviceInfo::Detect();
    // The reset left 0 here and in the family, so the 4 and the 1 are defaults that Detect()
    // itself put in.
    EXPECT_EQ(DeviceInfo::OSMajorVersion, 4);
    EXPECT_EQ(DeviceInfo::Family, 1);
    EXPECT_EQ(DeviceInfo::ModelIndex, 0);
    // Model 0 has factor 0.5 when a name is classified; a factor still at 0 shows that Detect()
    // stopped before that.
    EXPECT_EQ(DeviceInfo::PerformanceFactor, 0.0f);

    // A version that is present but does not start with a number throws instead of taking the
    // default.
    facts.SystemVersion = "x.1";
    ::Platform::DeviceFacts::SetCurrent(facts);
    EXPECT_THROW(DeviceInfo::Detect(), Corbel::Framework::FormatException);
}

TEST(DeviceInfo, SetModelUpdatesFactorAndFamilyInRange) {
    ResetDevice();
    // The calls follow one another without a reset, so each starts from the family the last one
    // left. Model 7 comes after the others and has to bring the family back from 2 to 1.
    DeviceInfo::SetModel(12);
    EXPECT_EQ(DeviceInfo::Family, 2);
    EXPECT_EQ(DeviceInfo::PerformanceFactor, 2.0f);
    DeviceInfo::SetModel(15);
    EXPECT_EQ(DeviceInfo::Family, 2);
    EXPECT_EQ(DeviceInfo::PerformanceFactor, 1.0f);
    DeviceInfo::SetModel(16);
    EXPECT_EQ(DeviceInfo::Family, 2);
    EXPECT_EQ(DeviceInfo::PerformanceFactor, 1.0f);
    DeviceInfo::SetModel(7);
    EXPECT_EQ(DeviceInfo::Family, 1);
    EXPECT_EQ(DeviceInfo::PerformanceFactor, 0.25f);
}

TEST(Screen, SetResolutionDerivesBoundsCentreRatioAndFlags) {
    ResetDevice();
    DeviceInfo::Family = 2;
    DeviceInfo::OSMajorVersion = 5;
    Screen::SetResolution(1024, 768);
    EXPECT_EQ(Screen::Bounds(), Corbel::Framework::Rectangle(0, 0, 1024, 768));
    EXPECT_EQ(Screen::Center.X, 512.0f);
    EXPECT_EQ(Screen::Center.Y, 384.0f);
    EXPECT_FLOAT_EQ(Screen::AspectRatio, 1024.0f / 768.0f);
    EXPECT_FALSE(Screen::SmoothRotation);
    EXPECT_TRUE(Screen::AnimateNativeViews);

    // Changing the family alone updates no flag; SetResolution() has to run again. Of the four
    // combinations here, only family 1 in landscape on version 5 turns AnimateNativeViews off.
    DeviceInfo::Family = 1;
    Screen::SetResolution(480, 320);
    EXPECT_FALSE(Screen::AnimateNativeViews);
    Screen::SetResolution(320, 480);
    EXPECT_TRUE(Screen::AnimateNativeViews);  // portrait
    DeviceInfo::OSMajorVersion = 6;
    Screen::SetResolution(480, 320);
    EXPECT_TRUE(Screen::SmoothRotation);
    EXPECT_TRUE(Screen::AnimateNativeViews);
}

TEST(Screen, TextureSizeForWidth) {
    // The result is the smallest power of two that is not below the width: 128 stays 128, while
    // 129 goes up to 256.
    const std::pair<int, int> cases[] = {{100, 128}, {128, 128}, {129, 256}, {480, 512}, {568, 1024}, {1024, 1024}};
    for (auto [width, size] : cases) {
        // The method takes no argument and reads Screen::Width, so the field is set directly.
        Screen::Width = width;
        EXPECT_EQ(Screen::TextureSizeForWidth(), size) << width;
    }
}

// One call of BackBuffer::Choose(): the device and mask it is given, the DisplayScale before it,
// and the size and scale expected after it.
struct BackBufferCase {
    int family;
    int model;
    int orientations;
    float scaleBefore;
    int width, height;
    float scale;
};

TEST(BackBuffer, SizeAndScaleByFamilyModelAndOrientation) {
    const int landscape = 1 | 2, portrait = 4;
    // Family 2 gets 1024 by 768 at scale 1. Family 1 gets 480 by 320 at scale 2, widened to 568
    // for models 5 and 10. Both swap the sides for portrait, and an empty mask counts as
    // landscape. Family 4 gets 800 by 480 whatever the mask and keeps its scale; family 3 keeps
    // both size and scale.
    const BackBufferCase cases[] = {
        {2, 12, landscape, 0, 1024, 768, 1.0f}, {2, 11, portrait, 0, 768, 1024, 1.0f},
        {2, 13, portrait | 1, 0, 1024, 768, 1.0f},  // a mask with more than Portrait is landscape
        {1, 4, landscape, 0, 480, 320, 2.0f},   {1, 4, portrait, 0, 320, 480, 2.0f},
        {1, 5, landscape, 0, 568, 320, 2.0f},   {1, 10, landscape, 0, 568, 320, 2.0f},
        {1, 10, portrait, 0, 320, 568, 2.0f},   {1, 9, landscape, 0, 480, 320, 2.0f},
        {1, 0, 0, 0, 480, 320, 2.0f},           {4, 0, landscape, 1.5f, 800, 480, 1.5f},
        {4, 0, portrait, 3.0f, 800, 480, 3.0f}, {3, 0, landscape, 0.5f, 77, 55, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "family " << c.family << " model " << c.model << " mask " << c.orientations);
        ResetDevice();
        // A size that no family is given, so the family 3 row can show that Choose() left it
        // alone.
        Screen::SetResolution(77, 55);
        DeviceInfo::Family = c.family;
        DeviceInfo::ModelIndex = c.model;
        DeviceInfo::DisplayScale = c.scaleBefore;
        BackBuffer::Choose(c.orientations);
        EXPECT_EQ(Screen::Width, c.width);
        EXPECT_EQ(Screen::Height, c.height);
        EXPECT_EQ(DeviceInfo::DisplayScale, c.scale);
        // Bounds must follow the new width, not just the Width field.
        EXPECT_EQ(Screen::Bounds().Width, c.width);
    }
}

TEST(BackBuffer, ForcedScaleOneKeepsTheScreenSize) {
    ResetDevice();
    Screen::SetResolution(300, 200);
    DeviceInfo::Family = 1;
    Screen::ForceScale1 = true;
    // Mask 3 is both landscape bits. Without the forced scale, family 1 with model 0 would get 480
    // by 320 at scale 2.
    BackBuffer::Choose(3);
    EXPECT_EQ(DeviceInfo::DisplayScale, 1.0f);
    EXPECT_EQ(Screen::Width, 300);
    // The flag is static and would carry over into a later test that does not reset it.
    Screen::ForceScale1 = false;
}

}  // namespace
