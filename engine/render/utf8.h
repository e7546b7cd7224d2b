#pragma once
// UTF-8 decoding for text drawing. Texts come from language files and the
// player (an input field), so broken bytes are expected: each invalid or cut
// sequence becomes one U+FFFD and decoding carries on.
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

std::u32string DecodeUtf8(std::string_view text);

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool IsValidUtf8(std::string_view text);

std::string EncodeUtf8(std::u32string_view text);

}  // namespace engine
