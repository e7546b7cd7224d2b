// Broken or hostile content: parse faults the JSON library throws for, nesting
// that would exhaust the stack, templates that multiply, counts that allocate
// and build lists that cannot start the game. Each is an error naming the
// file and path; nothing crashes or runs away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/assets/assets.h"
#include "engine/assets/templates.h"

namespace {

namespace fs = std::filesystem;
using engine::AssetErrors;

// A record whose single field is bounded; both ends of the range, 0 and 100, are allowed.
struct Counted {
  int count = 1;
  void Fields(engine::FieldVisitor& v) { v("count", count, engine::IntRange(0, 100)); }
};

class Spawner : public engine::Component {
 public:
  int count = 1;
  void Fields(engine::FieldVisitor& v) override { v("count", count, engine::IntRange(0, 50)); }
};

// Whether an error of `file` (any file when empty) says `fragment`.
bool Mentions(const AssetErrors& errors, const std::string& file, const std::string& fragment) {
  // Searches the full text of an error and not just its message, so a fragment may span path and
  // message, as in "scenes[1]: expected a scene name".
  for (const auto& e : errors)
    if ((file.empty() || e.file == file) && e.ToString().find(fragment) != std::string::npos)
      return true;
  return false;
}

// Joins the errors, one to a line, for use in failure messages.
std::string Dump(const AssetErrors& errors) {
  std::string out;
  for (const auto& e : errors) out += e.ToString() + "\n";
  return out;
}

// Gives each test its own temporary folder and an engine with one component type, the asset and
// template modules and an empty scene. The modules belong to the engine; the two raw pointers are
// borrowed.
class ContentLimitsTest : public ::testing::Test {
 protected:
  ContentLimitsTest() {
    std::string pattern = (fs::temp_directory_path() / "chompion-limits-XXXXXX").string();
    // mkdtemp replaces the six X characters inside the string itself, which is why it needs a
    // writable buffer and why pattern holds the real path afterwards.
    root = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    e = std::make_unique<engine::Engine>(engine::EngineDef{.logToConsole = false});
    e->Registry().Register<Spawner>("Spawner");
    assets = &e->SetModule(std::make_shared<engine::Assets>(root, e->GetLog()));
    templates = &e->SetModule(std::make_shared<engine::Templates>(*e, *assets));
    templates->InstallChecker();
    e->Scenes().CreateScene("Test");
  }
  ~ContentLimitsTest() override {
    // The overload with an error code does not throw when removal fails, which matters in a
    // destructor.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next load.
    std::ofstream(root / path) << text;
  }
  fs::path root;
  std::unique_ptr<engine::Engine> e;
  engine::Assets* assets = nullptr;
  engine::Templates* templates = nullptr;
};

TEST_F(ContentLimitsTest, FilesTheParserThrowsForAreMalformedJson) {
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  // 1e999 is valid JSON but beyond the largest double, about 1.8e308. The deep inputs are
  // balanced, so depth is their only fault.
  const Case cases[] = {
      {"a number too big for a double", R"({"count": 1e999})", "number overflow"},
      {"deep arrays", "{\"count\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
       "nested deeper than 128"},
      {"deep objects",
       [] {
         std::string text;
         for (int i = 0; i < 3000; ++i) text += "{\"a\": ";
         return text + "1" + std::string(3000, '}');
       }(),
       "nested deeper than 128"},
      {"cut short", R"({"count": )", "malformed JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("data/bad.json", c.text);
    // The cases share one path, so a cached failure would otherwise answer for the next case.
    assets->ClearCache();
    AssetErrors errors;
    EXPECT_EQ(assets->Load<Counted>("data/bad", errors), nullptr);
    // A file that does not parse gives one error; its fields are not checked on top of that.
    ASSERT_EQ(errors.size(), 1u) << Dump(errors);
    EXPECT_EQ(errors[0].file, "data/bad.json");
    EXPECT_NE(errors[0].message.find(c.says), std::string::npos) << errors[0].message;
  }
}

TEST_F(ContentLimitsTest, NestingIsCountedOutsideStringsUpToTheLimit) {
  // Gives balanced arrays, for example [[]] for 2.
  auto nested = [](int brackets) {
    return std::string(brackets, '[') + std::string(brackets, ']');
  };
  struct Case {
    const char* name;
    std::string text;
    bool reads;
  };
  // Taking the escaped quote for the end of the string would count the 504 brackets after it as
  // nesting. Taking the quote after the escaped backslash for part of the string would throw the
  // tracking off and miss the 130 real ones.
  const Case cases[] = {
      // The outermost value is depth 0: 129 brackets reach depth 128.
      {"at the limit", nested(129), true},
      {"one past it", nested(130), false},
      {"brackets in a string", R"({"text": ")" + std::string(500, '[') + R"("})", true},
      {"an escaped quote keeps the string open",
       R"({"text": "say \"[[[[)" + std::string(500, '{') + R"(\" ok"})", true},
      {"an escaped backslash closes it", R"({"text": "\\", "deep": )" + nested(130) + "}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("data/nested.json", c.text);
    assets->ClearCache();
    AssetErrors errors;
    // Reads the plain JSON and not a record, since some cases have an array at the top.
    const bool read = assets->Json("data/nested", &errors) != nullptr;
    EXPECT_EQ(read, c.reads) << Dump(errors);
    if (!c.reads) {
      ASSERT_EQ(errors.size(), 1u) << Dump(errors);
      EXPECT_NE(errors[0].message.find("nested deeper than 128"), std::string::npos)
          << errors[0].message;
    }
  }
}

TEST_F(ContentLimitsTest, CountsOutsideTheirBoundAreClampedWithAnError) {
  struct Case {
    const char* value;
    int read;
  };
  // Values past an end are moved to that end, so -5 reads as 0 and 1000000 as 100. The last case
  // lies on the bound itself and is accepted.
  const Case cases[] = {{"2147483647", 100}, {"1000000", 100}, {"-5", 0}, {"100", 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Write("data/counted.json", std::string(R"({"count": )") + c.value + "}");
    assets->ClearCache();
    AssetErrors errors;
    const Counted* record = assets->Load<Counted>("data/counted", errors);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->count, c.read);
    // The clamped cases also read as 100, so the text is compared too, to pick out the one value
    // that was in range.
    if (c.read == 100 && std::string(c.value) == "100") {
      EXPECT_TRUE(errors.empty()) << Dump(errors);
    } else {
      ASSERT_EQ(errors.size(), 1u) << Dump(errors);
      EXPECT_EQ(errors[0].jsonPath, "count");
      EXPECT_NE(errors[0].message.find("is outside 0 to 100"), std::string::npos)
          << errors[0].message;
    }
  }
}

TEST_F(ContentLimitsTest, RunawayTemplatesStopAtTheirLimitsWithOneError) {
  // Each includes itself three times: ~3^16 objects without a budget.
  Write("templates/self.json",
        R"({"name": "Self", "children": [{"template": "templates/self"},
            {"template": "templates/self"}, {"template": "templates/self"}]})");
  // Nodes nested 100 deep through a chain of five templates, 20 in each.
  for (int t = 0; t < 5; ++t) {
    // The first four files end in a reference to the next one; the fifth ends in a plain leaf.
    std::string node = t < 4 ? "{\"template\": \"templates/deep" + std::to_string(t + 1) + "\"}"
                             : std::string(R"({"name": "Leaf"})");
    // Wraps from the inside out, each round adding one parent level around what was built so far.
    for (int i = 0; i < 20; ++i) node = R"({"name": "N", "children": [)" + node + "]}";
    Write("templates/deep" + std::to_string(t) + ".json", node);
  }
  // A wide tree: 30,000 direct children.
  std::string wide = R"({"name": "Wide", "children": [)";
  for (int i = 0; i < 30000; ++i) wide += std::string(i ? "," : "") + R"({"name": "C"})";
  Write("templates/wide.json", wide + "]}");

  struct Case {
    const char* path;
    const char* says;
  };
  // Each input is aimed at a different limit: templates including templates, levels of objects
  // (100 against 64) and the number of objects (30,000 against 20,000).
  const Case cases[] = {
      {"templates/self", "templates nest too deep"},
      {"templates/deep0", "objects nest deeper than 64 levels"},
      {"templates/wide", "builds more than 20000 objects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    AssetErrors errors;
    templates->Check(c.path, errors);
    EXPECT_TRUE(Mentions(errors, "", c.says)) << Dump(errors).substr(0, 2000);
    EXPECT_LE(errors.size(), 2u) << "each limit is reported once per build";
    // At run time the build stops at the budget and the game goes on.
    engine::LogCapture capture(e->GetLog());
    // Counted before the build, to show below that a stopped build adds a single root and leaves
    // no stray objects beside it.
    const std::size_t before = e->Scenes().ActiveScene()->RootObjects().size();
    engine::GameObject* root = templates->Instantiate(c.path);
    // Reaching a limit cuts the tree short but still returns what was built.
    ASSERT_NE(root, nullptr);
    EXPECT_GE(capture.Errors().size(), 1u);
    EXPECT_EQ(e->Scenes().ActiveScene()->RootObjects().size(), before + 1);
    // A second build reports nothing new: the same fault is logged once.
    capture.Clear();
    templates->Instantiate(c.path);
    EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
  }
}

TEST_F(ContentLimitsTest, ComponentTypesThatAreNotNamesAreErrors) {
  const char* const types[] = {"null", "{}", "[]", "7", "\"\""};
  // The entries are raw JSON pasted in after the colon, so the last one is an empty string and not
  // a missing value.
  for (const char* type : types) {
    SCOPED_TRACE(type);
    Write("templates/t.json",
          std::string(R"({"name": "T", "components": [{"type": )") + type + "}]}");
    assets->ClearCache();
    AssetErrors errors;
    templates->Check("templates/t", errors);
    EXPECT_FALSE(errors.empty());
    // Asked directly, the type lookup also answers with an empty name for these values and does
    // not throw.
    EXPECT_EQ(
        engine::ComponentTypeOf(nlohmann::json::parse(std::string(R"({"type": )") + type + "}")),
        "");
  }
}

TEST_F(ContentLimitsTest, TheBuildListIsChecked) {
  // Only A and B exist, so a list that names C is the case of a missing scene.
  Write("scenes/A.json", R"({"objects": []})");
  Write("scenes/B.json", R"({"objects": []})");
  struct Case {
    const char* name;
    const char* text;  // nullptr: no build list at all
    const char* says;
  };
  const Case cases[] = {
      {"missing", nullptr, "file not found"},
      {"not an object", "[\"A\"]", "needs a \"scenes\" array"},
      {"no list", R"({"scenes": "A"})", "needs a \"scenes\" array"},
      {"empty", R"({"scenes": []})", "names no scene"},
      {"a number", R"({"scenes": ["A", 7]})", "scenes[1]: expected a scene name, got an integer"},
      {"null", R"({"scenes": [null, "B"]})", "scenes[0]: expected a scene name, got null"},
      {"an empty name", R"({"scenes": ["A", ""]})", "scenes[1]: expected a scene name"},
      {"a missing scene", R"({"scenes": ["A", "C"]})", "scenes[1]: no scene file scenes/C.json"},
      {"twice", R"({"scenes": ["A", "B", "A"]})", "scenes[2]: the scene \"A\" is listed twice"},
      {"outside the folder", R"({"scenes": ["../A"]})", "no scene file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the list left by an earlier case; removing a file that is not there is no error.
    fs::remove(root / "scenes/build.json");
    if (c.text) Write("scenes/build.json", c.text);
    assets->ClearCache();
    AssetErrors errors;
    engine::ReadBuildList(*assets, errors);
    EXPECT_TRUE(Mentions(errors, "scenes/build.json", c.says)) << Dump(errors);
    // The full check is tried only where a list exists; without one, just ReadBuildList is
    // expected to complain.
    if (c.text) {
      // Drops what ReadBuildList has cached, so the full check has to read the file for itself.
      assets->ClearCache();
      EXPECT_TRUE(Mentions(assets->CheckAll(), "scenes/build.json", c.says))
          << "--check-assets reports it too";
    }
  }
  Write("scenes/build.json", R"({"scenes": ["A", "B"]})");
  assets->ClearCache();
  AssetErrors errors;
  // The names come back in the order of the file.
  EXPECT_EQ(engine::ReadBuildList(*assets, errors), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(errors.empty()) << Dump(errors);
}

}  // namespace
