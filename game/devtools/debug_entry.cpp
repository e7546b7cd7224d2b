/*
 * Turns typed text into numbers for the debug menu. The level and colour readers share
 * ParsePlatformInt, while the food scale goes through strtof with checks of its own. Bad input
 * comes back as an empty optional, -1 or a channel value forced into range.
 */
#include "game/devtools/debug_entry.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace game {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<int> ParsePlatformInt(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Digits only, parsed with the sign so the most negative value fits.
  std::string digits = negative ? "-" : "";
  for (char c : text) {
    // Also turns away a second sign: "--5" has become "-5" by now and fails here.
    if (c < '0' || c > '9') return std::nullopt;
    digits += c;
  }
  int value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A value past the int range, such as 2147483648, arrives as an error.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

int ParseLevelEntry(std::string_view text) {
  const std::optional<int> level = ParsePlatformInt(text);
  return level && *level > 0 ? *level : -1;
}

std::string ValidateColorChannel(const std::string& text) {
  const std::optional<int> value = ParsePlatformInt(text);
  if (!value || *value <= 0) return "0";
  if (*value >= 256) return "255";
  // Spaces and a plus sign stay in the text, so ColorChannelValue parses it again.
  return text;
}

int ColorChannelValue(std::string_view validated) {
  const std::optional<int> value = ParsePlatformInt(validated);
  if (!value || *value < 0) return 0;
  return *value > 255 ? 255 : *value;
}

std::optional<float> ParseFoodScale(std::string_view text) {
  const std::string trimmed(Trim(text));
  if (trimmed.empty()) return std::nullopt;
  char* end = nullptr;
  const float value = std::strtof(trimmed.c_str(), &end);
  // strtof stops at the first character it can't use, so "1.5x" ends early and is refused.
  if (end != trimmed.c_str() + trimmed.size()) return std::nullopt;
  // strtof also accepts "inf" and "nan", which the finite check keeps out.
  if (!std::isfinite(value) || value <= 0.0f) return std::nullopt;
  return value;
}

}  // namespace game
