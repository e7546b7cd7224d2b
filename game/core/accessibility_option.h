#pragma once
// The player's accessibility options, each a flag in the save (off until the
// player turns it on) with the name the command line and the logs use.
#include <array>
#include <optional>
#include <string_view>

namespace game {

enum class AccessibilityOption {
  LeftHanded,        // the HUD's corner items and the menu's side buttons swap sides
  HoldToPunch,       // a held finger punches at a steady rate in the boss fight
  ReducedMotion,     // no shake, hit-stop or flashes; a shorter kick slow motion
  ColorBlindColors,  // score blocks in a colour-blind-safe palette, labels never fade
  LargeText,         // every text of the interface drawn larger
};

inline constexpr std::array<AccessibilityOption, 5> kAccessibilityOptions{
    AccessibilityOption::LeftHanded, AccessibilityOption::HoldToPunch,
    AccessibilityOption::ReducedMotion, AccessibilityOption::ColorBlindColors,
    AccessibilityOption::LargeText};

// The save key ("LeftHanded", "HoldToPunch", "ReducedMotion",
// "ColorBlindColors", "LargeText").
std::string_view AccessibilityKey(AccessibilityOption option);
// The command-line name ("left-handed", "hold-to-punch", "reduced-motion",
// "colour-blind", "large-text").
std::string_view AccessibilityName(AccessibilityOption option);
// The option of a command-line name or a save key; nothing for other text.
std::optional<AccessibilityOption> ParseAccessibilityOption(std::string_view text);

}  // namespace game
