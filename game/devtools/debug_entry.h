#pragma once
// How the debug menu reads what a developer types into its entries.
#include <optional>
#include <string>
#include <string_view>

namespace game {

// A 32-bit integer as the platform's integer parse reads it: spaces around
// it and one sign are allowed, anything else ("12abc", "", "1.5") or a value
// beyond the 32-bit range is no number.
std::optional<int> ParsePlatformInt(std::string_view text);

// The level entry: the number when it is a level (1 or more), else -1.
int ParseLevelEntry(std::string_view text);

// A colour channel entry as validated on submit: the text as typed when it
// is 1 to 255, "255" when it is more, "0" when it is no number or 0 or less.
std::string ValidateColorChannel(const std::string& text);
// The channel's value 0..255 from a validated entry.
int ColorChannelValue(std::string_view validated);

// The food scale entry: a finite number above 0, else nothing.
std::optional<float> ParseFoodScale(std::string_view text);

}  // namespace game
