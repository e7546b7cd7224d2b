/*
 * Exercises the haptics module through its public calls, checking which kinds it keeps on record
 * and which it hands to the output callback. Two tests build the module alone, with a lambda that
 * collects the output; another installs it in an engine, which supplies the frame and time stamped
 * on a record. The last test pins the number and name of the kinds.
 */
#include "engine/haptics/haptics.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace engine {
namespace {

TEST(HapticsTest, DesktopIsUnsupportedAndPlaysNothing) {
  std::vector<HapticType> sent;
  // The support flag is left unset, so the default decides. The lambda writes to sent by
  // reference, so sent is declared before the module.
  Haptics haptics({.output = [&sent](HapticType t) { sent.push_back(t); }});
  EXPECT_FALSE(haptics.IsSupported());
  haptics.Play(HapticType::HeavyImpact);
  EXPECT_TRUE(haptics.Played().empty());
  EXPECT_TRUE(sent.empty());
}

TEST(HapticsTest, ForcedSupportRecordsEachKindInOrderAndSendsItToTheDevice) {
  std::vector<HapticType> sent;
  Haptics haptics({.supported = true, .output = [&sent](HapticType t) { sent.push_back(t); }});
  haptics.Play(HapticType::LightImpact);
  haptics.Play(HapticType::None);  // "no haptic" is never played
  haptics.Play(HapticType::Success);
  // The cast is legal C++, and 42 lies past the last kind, 9, so Play itself has to drop it.
  haptics.Play(static_cast<HapticType>(42));  // a stored value no kind has
  haptics.Play(HapticType::LightImpact);
  const std::vector<HapticType> expected = {HapticType::LightImpact, HapticType::Success,
                                            HapticType::LightImpact};
  EXPECT_EQ(haptics.PlayedTypes(), expected);
  EXPECT_EQ(sent, expected);

  haptics.ClearRecord();
  EXPECT_TRUE(haptics.Played().empty());
  haptics.SetSupported(false);
  haptics.Play(HapticType::Failure);
  EXPECT_TRUE(haptics.Played().empty());
}

TEST(HapticsTest, InstalledModuleStampsRecordsWithTheEngineFrame) {
  Engine engine(EngineDef{.logToConsole = false});
  Haptics& haptics = InstallHaptics(engine, {.supported = true});
  EXPECT_EQ(engine.GetModule<Haptics>(), &haptics);
  engine.Step(0.5f);
  engine.Step(0.5f);
  haptics.Play(HapticType::Warning);
  ASSERT_EQ(haptics.Played().size(), 1u);
  // Two steps of 0.5 s give frame 2 and time 1.0; 0.5 is exact in binary, so the sum is too.
  EXPECT_EQ(haptics.Played()[0].frame, 2);
  EXPECT_DOUBLE_EQ(haptics.Played()[0].time, 1.0);
}

// The kinds' numbers are stored in settings and sent to the device: they must not move.
TEST(HapticsTest, KindsKeepTheirNumbersAndAuthoredNames) {
  struct Case {
    HapticType type;
    int value;
    const char* name;
  };
  const Case cases[] = {
      {HapticType::Selection, 0, "Selection"},     {HapticType::Success, 1, "Success"},
      {HapticType::Warning, 2, "Warning"},         {HapticType::Failure, 3, "Failure"},
      {HapticType::LightImpact, 4, "LightImpact"}, {HapticType::MediumImpact, 5, "MediumImpact"},
      {HapticType::HeavyImpact, 6, "HeavyImpact"}, {HapticType::RigidImpact, 7, "RigidImpact"},
      {HapticType::SoftImpact, 8, "SoftImpact"},   {HapticType::None, 9, "None"},
  };
  auto names = EnumNames(HapticType::None);
  ASSERT_EQ(names.size(), std::size(cases));
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(c.type), c.value) << c.name;
    EXPECT_EQ(HapticTypeName(c.type), c.name);
    // The number serves as the index, so EnumNames must list the names in numeric order without
    // gaps: names[4] is LightImpact.
    EXPECT_EQ(names[static_cast<std::size_t>(c.value)], c.name);
  }
}

}  // namespace
}  // namespace engine
