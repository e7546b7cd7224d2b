/*
 * Checks that engine::ParseJsonText either builds the value nlohmann::json would build from the
 * same text, or returns false and leaves the text to the library. SameValue does the strict
 * comparison. The cases fall into three groups: text the quick reader takes, malformed text both
 * readers refuse, and rare valid text that it declines but that Assets still has to read. The last
 * test holds the project's own content to the first group.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/assets.h"
#include "engine/assets/json_text.h"
#include "tests/support/scratch_dir.h"

namespace {

using nlohmann::json;

// The same value down to the kind of each number (unsigned, signed, double)
// and the sign of a zero.
::testing::AssertionResult SameValue(const json& a, const json& b, const std::string& at = "$") {
  // The kind is compared before the value because json's own comparison holds 1, 1u and 1.0 equal,
  // so the != at the end would let a wrong kind through.
  if (a.type() != b.type())
    return ::testing::AssertionFailure() << at << ": " << a.type_name() << " vs " << b.type_name()
                                         << " (" << a.dump() << " vs " << b.dump() << ")";
  if (a.is_object()) {
    // With equal counts, finding each key of a in b is enough to prove that the key sets match;
    // without this check extra members of b would pass.
    if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": member counts";
    for (auto it = a.begin(); it != a.end(); ++it) {
      auto other = b.find(it.key());
      if (other == b.end()) return ::testing::AssertionFailure() << at << ": no " << it.key();
      if (auto r = SameValue(*it, *other, at + "." + it.key()); !r) return r;
    }
    return ::testing::AssertionSuccess();
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": lengths";
    for (std::size_t i = 0; i < a.size(); ++i)
      if (auto r = SameValue(a[i], b[i], at + "[" + std::to_string(i) + "]"); !r) return r;
    return ::testing::AssertionSuccess();
  }
  // -0.0 == 0.0 is true, so only the sign bit tells the two apart.
  if (a.is_number_float() && std::signbit(a.get<double>()) != std::signbit(b.get<double>()))
    return ::testing::AssertionFailure() << at << ": the sign of " << a.dump();
  if (a != b) return ::testing::AssertionFailure() << at << ": " << a.dump() << " vs " << b.dump();
  return ::testing::AssertionSuccess();
}

TEST(JsonTextTest, ReadsValidTextAsTheLibraryDoes) {
  const char* cases[] = {
      R"({"name": "Apple", "position": [0, -0.25, 2], "active": true, "tag": null})",
      R"([1, -1, 0, -0, 0.0, -0.0, 1.5e3, 2E-2, 1e+2, 18446744073709551615, -9223372036854775808])",
      R"({"a": 1, "a": 2})",  // a key given twice keeps its last value
      R"({"s": "tab\t quote\" slash\/ back\\ \b\f\n\r"})",
      R"({"u": "\u0041\u00e9\u20AC\ud83d\ude00 \u0000 end"})",
      "{\"utf8\": \"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"}",
      " \t\r\n [ [ ] , { } , \"\" ] \n",
      "0.1",
      "\"just a string\"",
      R"([[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]])",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    json quick;
    ASSERT_TRUE(engine::ParseJsonText(text, quick, engine::kMaxJsonDepth));
    EXPECT_TRUE(SameValue(quick, json::parse(text)));
  }
}

TEST(JsonTextTest, LeavesEveryMalformedTextToTheLibrary) {
  // These are std::string because the last case holds a NUL: built from a plain char pointer it
  // would end after its first three bytes instead of keeping all 7.
  const std::string cases[] = {
      "",
      "   ",
      R"({"id": 1,)",
      R"({"id": 1,})",
      R"([1, 2,])",
      R"({"id" 1})",
      R"({id: 1})",
      R"([01])",
      R"([1.])",
      R"([.5])",
      R"([1e])",
      R"([-])",
      R"([+1])",
      R"([tru])",
      R"([nul])",
      R"({"a": 1} x)",
      R"({"a": 1}})",
      "[\"tab\tinside\"]",
      R"(["\x"])",
      R"(["\u12"])",
      R"(["\udc00"])",           // a low surrogate alone
      R"(["\ud83d"])",           // a high surrogate alone
      R"(["\ud83d\u0041"])",     // a high surrogate and no low one
      "[\"\xC0\xAF\"]",          // an overlong form
      "[\"\xED\xA0\x80\"]",      // a surrogate in UTF-8
      "[\"\xF4\x90\x80\x80\"]",  // past U+10FFFF
      "[\"\xE2\x82\"]",          // cut short
      R"(["open)",
      std::string("[1,\0 2]", 7),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    json quick;
    EXPECT_FALSE(engine::ParseJsonText(text, quick, engine::kMaxJsonDepth));
    // Asking the library too proves that the case really is malformed, and not just valid text
    // that the quick reader declines.
    EXPECT_FALSE(json::accept(text));
  }
}

// Valid text the quick reader leaves: the library reads it, through Assets.
TEST(JsonTextTest, RareValidTextIsStillReadThroughTheLibrary) {
  struct Case {
    const char* name;
    std::string text;
  };
  // 1e-400 lies below the smallest double, and the two integers are one step outside the 64-bit
  // ranges: 2^64 and -2^63 - 1. The library reads both integers as doubles.
  const Case cases[] = {
      {"a byte-order mark", "\xEF\xBB\xBF{\"a\": 1}"},
      {"a number that rounds to zero", R"({"a": 1e-400})"},
      {"an unsigned integer past 64 bits", R"({"a": 18446744073709551616})"},
      {"a signed integer past 64 bits", R"({"a": -9223372036854775809})"},
  };
  test_support::ScratchDir scratch{"json-text"};
  engine::Log log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json quick;
    EXPECT_FALSE(engine::ParseJsonText(c.text, quick, engine::kMaxJsonDepth));
    // The temporary stream closes at the end of this statement, so the text is written out before
    // Assets opens the file.
    std::ofstream(scratch / "rare.json", std::ios::binary) << c.text;
    // A new Assets each time, so nothing read for the previous text can answer for the same name.
    engine::Assets assets(scratch.Path(), log);
    engine::AssetErrors errors;
    const json* read = assets.Json("rare", &errors);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(SameValue(*read, json::parse(c.text)));
  }
}

TEST(JsonTextTest, NestsUpToTheGivenDepth) {
  auto nested = [](int brackets) {
    return std::string(brackets, '[') + std::string(brackets, ']');
  };
  json quick;
  EXPECT_TRUE(engine::ParseJsonText(nested(4), quick, 3));  // the outermost value is depth 0
  // Five brackets put the innermost array at depth 4, one past the limit of 3.
  EXPECT_FALSE(engine::ParseJsonText(nested(5), quick, 3));
  EXPECT_FALSE(engine::ParseJsonText(nested(100000), quick, engine::kMaxJsonDepth));
}

TEST(JsonTextTest, EveryShippedContentFileReadsAsTheLibraryReadsIt) {
  namespace fs = std::filesystem;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(test_support::RepoRoot() / "assets")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    json quick;
    ASSERT_TRUE(engine::ParseJsonText(text.str(), quick, engine::kMaxJsonDepth));
    EXPECT_TRUE(SameValue(quick, json::parse(text.str())));
    ++files;
  }
  // A search that found no files would pass without testing anything, so a minimum count is
  // required.
  EXPECT_GT(files, 100);
}

}  // namespace
