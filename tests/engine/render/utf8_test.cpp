/*
 * Decodes a table of byte strings and compares the code points and the validity answer with the
 * expected ones. Broken input must not stop decoding: the replacement character takes its place
 * and the text after it survives. Valid text must also encode back to the same bytes.
 */
#include <gtest/gtest.h>

#include "engine/render/utf8.h"

namespace engine {
namespace {

constexpr char32_t R = kReplacementCharacter;

TEST(Utf8Test, DecodesTextAndReplacesEachBrokenSequenceOnce) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
    bool valid;
  };
  const Case cases[] = {
      {"ascii", "x2", U"x2", true},
      {"chinese", "关卡", {0x5173, 0x5361}, true},
      {"two-byte", "\xC3\xA9t\xC3\xA9", U"\u00e9t\u00e9", true},
      {"four-byte", "\xF0\x9F\x8D\x94!", {0x1F354, U'!'}, true},
      {"empty", "", U"", true},
      {"stray continuation",
       "a\x80"
       "b",
       {U'a', R, U'b'},
       false},
      {"cut at the end", "a\xE5\x85", {U'a', R}, false},
      {"cut by ascii", "\xE5\x85z", {R, U'z'}, false},
      {"overlong slash", "\xC0\xAF", {R, R}, false},
      {"overlong three-byte", "\xE0\x80\xAF", {R}, false},
      {"surrogate", "\xED\xA0\x80", {R}, false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {R}, false},
      {"invalid lead", "\xFF\xFEok", {R, R, U'o', U'k'}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeUtf8(c.bytes), c.expected);
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
    // Broken input is left out, since the replacement character does not keep the original bytes.
    if (c.valid) {
      EXPECT_EQ(EncodeUtf8(DecodeUtf8(c.bytes)), c.bytes);
    }
  }
}

TEST(Utf8Test, EncodingNeverWritesSurrogatesOrOutOfRangeValues) {
  std::u32string bad = {0xD800, 0x110000, U'a'};
  // Decoding the result shows what was written: 0xD800 is a surrogate and 0x110000 is one past the
  // last code point, so both come back as replacements.
  EXPECT_EQ(DecodeUtf8(EncodeUtf8(bad)), (std::u32string{R, R, U'a'}));
}

}  // namespace
}  // namespace engine
