/*
 * Translates accessibility options to their save keys and command-line names, and parses either
 * text back. The parser compares against the two switch functions, so the texts are written in one
 * place.
 */
#include "game/core/accessibility_option.h"

namespace game {

std::string_view AccessibilityKey(AccessibilityOption option) {
  switch (option) {
    case AccessibilityOption::LeftHanded:
      return "LeftHanded";
    case AccessibilityOption::HoldToPunch:
      return "HoldToPunch";
    case AccessibilityOption::ReducedMotion:
      return "ReducedMotion";
    case AccessibilityOption::ColorBlindColors:
      return "ColorBlindColors";
    case AccessibilityOption::LargeText:
      return "LargeText";
  }
  // Reached only by a value that is none of the enumerators, such as a cast integer.
  return {};
}

std::string_view AccessibilityName(AccessibilityOption option) {
  switch (option) {
    case AccessibilityOption::LeftHanded:
      return "left-handed";
    case AccessibilityOption::HoldToPunch:
      return "hold-to-punch";
    case AccessibilityOption::ReducedMotion:
      return "reduced-motion";
    case AccessibilityOption::ColorBlindColors:
      return "colour-blind";
    case AccessibilityOption::LargeText:
      return "large-text";
  }
  return {};
}

// Matches exactly, case included: "colour-blind" and "ColorBlindColors" are found, "color-blind"
// is not. An option left out of kAccessibilityOptions is never found.
std::optional<AccessibilityOption> ParseAccessibilityOption(std::string_view text) {
  for (AccessibilityOption option : kAccessibilityOptions) {
    if (text == AccessibilityName(option) || text == AccessibilityKey(option)) return option;
  }
  return std::nullopt;
}

}  // namespace game
