/*
 * Runs the asset loader and the template builder against JSON files written to a scratch folder. A
 * load reads a file, fills a record through its Fields method, resolves references to other files
 * and collects faults in an error list, while the record stays cached under its path. Templates go
 * one step further and turn such files into trees of game objects inside a running engine. Tests
 * that rewrite a file must forget it, clear the cache or use new Assets before they can expect the
 * new content.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/assets.h"
#include "engine/assets/templates.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::AssetErrors;

enum class Kind { Small, Big };
// The names stand in enumerator order, so a name's index is its value: "Big" is at 1, as is
// Kind::Big. The array is static because the returned span only points at it.
std::span<const std::string_view> EnumNames(Kind) {
  static constexpr std::string_view names[] = {"Small", "Big"};
  return names;
}

// A nested list element with one required and one optional field; a missing speed keeps the
// default of 1.
struct Level {
  int threshold = 0;
  float speed = 1.0f;
  void Fields(engine::FieldVisitor& v) {
    v("threshold", threshold, engine::kRequired);
    v("speed", speed);
  }
};

// Gathers the kinds of field a record can hold, among them a list of nested records and a
// reference to another file of the same type. The initialisers are the values that remain when a
// field is absent or unreadable.
struct Creature {
  int id = 0;
  std::string name;
  Kind kind = Kind::Small;
  glm::vec4 colour{1.0f};
  std::vector<Level> levels;
  engine::AssetRef<Creature> friendRef;
  void Fields(engine::FieldVisitor& v) {
    v("id", id, engine::kRequired);
    v("name", name);
    v("kind", kind);
    v("colour", colour);
    v("levels", levels);
    v("friend", friendRef);
  }
  // Checks a rule that spans several elements, which reading them one by one cannot do. The loop
  // starts at 1, so lists of none or one pass. Equal thresholds fail too, and the error names the
  // later element: 5 followed by 3 is reported at levels[1].threshold.
  void Validate(engine::AssetValidation& check) const {
    for (std::size_t i = 1; i < levels.size(); ++i)
      if (levels[i].threshold <= levels[i - 1].threshold)
        check.Error("levels[" + std::to_string(i) + "].threshold", "thresholds must increase");
  }
};

// A scratch assets folder per test.
class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override { root = scratch.Path(); }
  // Replaces the whole file if it exists. The stream is a temporary, closed at the end of its
  // statement, so a load straight afterwards sees the full text.
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }
  test_support::ScratchDir scratch{"assets"};
  fs::path root;
  engine::Log log;
};

TEST_F(AssetsTest, LoadsAValidRecordWithNestedListsEnumsAndColours) {
  Write("data/a.json", R"({"id": 1, "name": "Blob", "kind": "Big", "colour": "#FF8000",
                           "levels": [{"threshold": 2}, {"threshold": 5, "speed": 3}],
                           "friend": "data/b"})");
  Write("data/b.json", R"({"id": 2})");
  engine::Assets assets(root, log);
  AssetErrors errors;
  const Creature* c = assets.Load<Creature>("data/a", errors);
  ASSERT_NE(c, nullptr);
  // The message is built only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(errors.empty()) << errors.front().ToString();
  EXPECT_EQ(c->kind, Kind::Big);
  // The green byte is hex 80, which is 128 of 255.
  EXPECT_FLOAT_EQ(c->colour.g, 128.0f / 255.0f);
  ASSERT_EQ(c->levels.size(), 2u);
  EXPECT_FLOAT_EQ(c->levels[1].speed, 3.0f);
  ASSERT_TRUE(c->friendRef);
  EXPECT_EQ(c->friendRef->id, 2);
  // With or without the extension, a path leads to the same cache entry, so the pointer is the
  // same and not just the content.
  EXPECT_EQ(assets.Load<Creature>("data/a.json", errors), c);  // cached
}

TEST_F(AssetsTest, ForgettingAFileReloadsOnlyThatFile) {
  Write("data/a.json", R"({"id": 1, "friend": "data/b"})");
  Write("data/b.json", R"({"id": 2})");
  // The object is cut off after the comma, so this file fails to parse until it is rewritten
  // below.
  Write("data/c.json", R"({"id": 3,)");
  engine::Assets assets(root, log);
  AssetErrors errors;
  const Creature* b = assets.Load<Creature>("data/b", errors);
  ASSERT_NE(assets.Load<Creature>("data/a", errors), nullptr);
  EXPECT_EQ(assets.Load<Creature>("data/c", errors), nullptr);
  ASSERT_FALSE(errors.empty());

  // Rewritten files are read again once forgotten: the record, its JSON and
  // a cached parse failure alike; the other files keep their loaded records.
  Write("data/a.json", R"({"id": 10})");
  Write("data/c.json", R"({"id": 30})");
  // One path is given without its extension and one with it; Forget takes both forms.
  assets.Forget("data/a");
  assets.Forget("data/c.json");
  // The list still holds the parse failure from the first load, and loads add to it without
  // clearing it.
  errors.clear();
  const Creature* a = assets.Load<Creature>("data/a", errors);
  const Creature* c = assets.Load<Creature>("data/c", errors);
  EXPECT_TRUE(errors.empty()) << errors.front().ToString();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(a->id, 10);
  EXPECT_EQ(c->id, 30);
  ASSERT_NE(assets.Json("data/a"), nullptr);
  EXPECT_EQ((*assets.Json("data/a"))["id"], 10);
  // Pointer equality shows that b was neither reloaded nor moved, although the forgotten record
  // referred to it.
  EXPECT_EQ(assets.Load<Creature>("data/b", errors), b);
}

TEST_F(AssetsTest, EveryErrorNamesItsFileAndPath) {
  struct Case {
    const char* json;
    const char* path;
    const char* message;
  };
  // Paths are written from the top of the file, with zero-based indexes for list elements.
  // Malformed JSON has no place in the document to point at, so its path is empty.
  const Case cases[] = {
      {R"({"id": 1, "colr": 3})", "colr", "unknown field"},
      {R"({"name": "x"})", "id", "missing required field"},
      {R"({"id": "one"})", "id", "expected an integer, got a string"},
      {R"({"id": 1, "kind": "Huge"})", "kind", "unknown value \"Huge\""},
      {R"({"id": 1, "levels": [{"threshold": 2}, {"speed": 1}]})", "levels[1].threshold",
       "missing required field"},
      {R"({"id": 1, "levels": [{"threshold": 5}, {"threshold": 3}]})", "levels[1].threshold",
       "thresholds must increase"},
      {R"({"id": 1, "friend": "data/nobody"})", "friend", "dangling record reference"},
      {R"({"id": 1, "colour": [1, 2]})", "colour", "expected an array of 4 numbers"},
      {R"({"id": 1,)", "", "malformed JSON"},
  };
  for (const auto& c : cases) {
    Write("data/bad.json", c.json);
    // The same file is rewritten for each case, and new Assets start without the previous case's
    // cached result.
    engine::Assets assets(root, log);
    AssetErrors errors;
    // The result is ignored because it differs by case: malformed JSON gives no record, while a
    // bad field can still leave one.
    assets.Load<Creature>("data/bad", errors);
    ASSERT_FALSE(errors.empty()) << c.json;
    bool found = false;
    // One error has to match file, path and message together; matches spread over several errors
    // do not count.
    for (const auto& e : errors)
      found |= e.file == "data/bad.json" && e.jsonPath == c.path &&
               e.message.find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << c.json << " -> " << errors.front().ToString();
  }
}

TEST_F(AssetsTest, AllErrorsAreReportedNotJustTheFirst) {
  Write("data/bad.json", R"({"id": "x", "name": 3, "extra": true})");
  engine::Assets assets(root, log);
  AssetErrors errors;
  const Creature* c = assets.Load<Creature>("data/bad", errors);
  ASSERT_NE(c, nullptr);  // still usable, with defaults where the data was bad
  // One each for the wrong type of id, the wrong type of name and the unknown field.
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_EQ(c->id, 0);
}

TEST_F(AssetsTest, MissingFileAndPathsOutsideTheFolderAreErrors) {
  engine::Assets assets(root, log);
  AssetErrors errors;
  EXPECT_EQ(assets.Load<Creature>("data/none", errors), nullptr);
  EXPECT_EQ(assets.Load<Creature>("../etc/passwd", errors), nullptr);
  // Both loads append to the same list, so the errors stand in call order.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].message, "file not found");
  EXPECT_NE(errors[1].message.find("may not leave"), std::string::npos);
}

// Templates.
class Mover : public engine::Component {
 public:
  float speed = 1.0f;
  // These two cover both kinds of reference: to a game object and to a component on one. In the
  // file each is written as a path of object names.
  engine::Ref<engine::GameObject> target;
  engine::Ref<Mover> partner;
  std::vector<int> path;
  void Fields(engine::FieldVisitor& v) override {
    v("speed", speed);
    v("target", target);
    v("partner", partner);
    v("path", path);
  }
  // Notes the owner's name, so that a test can read back the order in which the hooks ran.
  void OnCreate() override { createdOrder.push_back(Owner().Name()); }
  // Shared by every Mover in the process, so it outlives a single test and SetUp has to empty it.
  static inline std::vector<std::string> createdOrder;
};

// Adds an engine with the asset and template modules to the scratch folder. The order of SetUp
// matters: the base sets root before Assets takes it, Templates is built on those Assets, and the
// scene is created before a test instantiates anything.
class TemplatesTest : public AssetsTest {
 protected:
  void SetUp() override {
    AssetsTest::SetUp();
    e = std::make_unique<engine::Engine>(engine::EngineDef{.logToConsole = false});
    e->Registry().Register<Mover>("Mover");
    assets = &e->SetModule(std::make_shared<engine::Assets>(root, e->GetLog()));
    templates = &e->SetModule(std::make_shared<engine::Templates>(*e, *assets));
    templates->InstallChecker();
    e->Scenes().CreateScene("Test");
    Mover::createdOrder.clear();
  }
  // As a member of the derived fixture, the engine is destroyed before the base's scratch folder.
  std::unique_ptr<engine::Engine> e;
  // This pointer and the next borrow modules handed to the engine, so they must not be used after
  // it is gone.
  engine::Assets* assets = nullptr;
  engine::Templates* templates = nullptr;
};

TEST_F(TemplatesTest, InstantiatesATreeResolvesReferencesAndRunsHooksParentFirst) {
  Write("templates/pair.json", R"({
    "name": "Pair", "position": [1, 2, 3],
    "components": [{"type": "Mover", "speed": 2, "target": "B/C", "partner": "A", "path": [1, 2]}],
    "children": [
      {"name": "A", "components": [{"type": "Mover", "partner": "."}]},
      {"name": "B", "children": [{"name": "C", "components": [{"type": "Mover"}]}]}
    ]})");
  // The root's Mover names A and B/C, which come later in the file, so references can only be
  // resolved once the children exist. This local hides the fixture's folder path of the same name.
  engine::GameObject* root = templates->Instantiate("templates/pair");
  ASSERT_NE(root, nullptr);
  auto* m = root->GetComponent<Mover>();
  EXPECT_EQ(m->speed, 2.0f);
  EXPECT_EQ(m->target.Get(), root->Find("B/C"));
  EXPECT_EQ(m->partner.Get(), root->Find("A")->GetComponent<Mover>());
  // Paths start at the template's root and not at the object holding the component: the "."
  // written on A leads to the Mover of Pair.
  EXPECT_EQ(root->Find("A")->GetComponent<Mover>()->partner.Get(), m);
  EXPECT_EQ(m->path, (std::vector<int>{1, 2}));
  // B is built as well but has no Mover, so it leaves no entry.
  EXPECT_EQ(Mover::createdOrder, (std::vector<std::string>{"Pair", "A", "C"}));

  // A copy points inside itself.
  engine::GameObject* copy = templates->Clone(*root);
  ASSERT_NE(copy, nullptr);
  auto* cm = copy->GetComponent<Mover>();
  // A plain copy of the field would still point at the original's C.
  EXPECT_EQ(cm->target.Get(), copy->Find("B/C"));
  EXPECT_EQ(cm->speed, 2.0f);
  EXPECT_NEAR(copy->GetTransform().Position().z, 3.0f, 1e-5f);
}

TEST_F(TemplatesTest, NestedTemplateInstanceTakesOverrides) {
  Write("templates/leaf.json",
        R"({"name": "Leaf", "components": [{"type": "Mover", "speed": 5}]})");
  Write("templates/tree.json", R"({"name": "Tree", "children": [
      {"template": "templates/leaf", "name": "Left", "position": [-1, 0, 0]},
      {"template": "templates/leaf", "name": "Right", "position": [1, 0, 0]}]})");
  engine::GameObject* root = templates->Instantiate("templates/tree");
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->Find("Left"), nullptr);
  // The instances override just name and position, so the speed still comes from the leaf file.
  EXPECT_EQ(root->Find("Right")->GetComponent<Mover>()->speed, 5.0f);
  EXPECT_FLOAT_EQ(root->Find("Right")->GetTransform().LocalPosition().x, 1.0f);
}

TEST_F(TemplatesTest, CheckReportsEveryBrokenPart) {
  Write("templates/broken.json", R"({"name": "X", "colour": 1,
    "components": [{"type": "Nope"}, {"type": "Mover", "speed": "fast", "target": "Missing"}],
    "children": [{"template": "templates/absent"}]})");
  AssetErrors errors = assets->CheckAll();
  std::vector<std::string> paths;
  for (const auto& err : errors) {
    // The absent child template is reported against the file that names it, not against the file
    // that is not there.
    EXPECT_EQ(err.file, "templates/broken.json") << err.ToString();
    paths.push_back(err.jsonPath);
  }
  // The target comes last, after the children, because references are resolved when the whole tree
  // has been gone through.
  EXPECT_EQ(paths, (std::vector<std::string>{"colour", "components[0].type", "components[1].speed",
                                             "children[0].template", "components[1].target"}));
}

// A record that names a template, as the game's settings name segments and foods.
struct Spawner {
  // Loading the record checks that the named file exists but does not parse it, as the cases below
  // show.
  engine::TemplateRef prefab;
  void Fields(engine::FieldVisitor& v) { v("prefab", prefab); }
};

TEST_F(TemplatesTest, ANamedTemplateMustExistButIsReadOnlyWhenBuilt) {
  Write("templates/broken.json", R"({"name": "X",)");
  struct Case {
    const char* prefab;
    const char* atLoad;  // the error loading the record reports, or none
  };
  const Case cases[] = {
      {"templates/none",
       "dangling template reference \"templates/none\" (templates/none.json: "
       "file not found)"},
      {"../outside", "may not leave the assets folder"},
      {"templates/broken", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefab);
    Write("data/spawner.json", std::string(R"({"prefab": ")") + c.prefab + "\"}");
    // Every case reuses data/spawner.json, so the record of the case before has to be dropped.
    assets->ClearCache();
    AssetErrors errors;
    // A dangling reference is an error in the list, yet the record itself is still returned.
    ASSERT_NE(assets->Load<Spawner>("data/spawner", errors), nullptr);
    if (!c.atLoad) {
      EXPECT_TRUE(errors.empty()) << errors.front().ToString();
      continue;
    }
    ASSERT_EQ(errors.size(), 1u) << errors.front().ToString();
    EXPECT_EQ(errors[0].file, "data/spawner.json");
    EXPECT_EQ(errors[0].jsonPath, "prefab");
    EXPECT_NE(errors[0].message.find(c.atLoad), std::string::npos) << errors[0].message;
  }
  // The malformed one is reported, with its file, when a build reads it, and
  // by the check of every template.
  std::vector<std::string> logged;
  // Subscribed after the cases, so nothing logged while they ran is counted.
  e->GetLog().Subscribe([&logged](const engine::LogMessage& m) {
    if (m.level == engine::LogLevel::Error) logged.push_back(m.text);
  });
  // Relies on the last case being templates/broken, since that is what the file on disk and the
  // cached record still name.
  const Spawner* spawner = assets->Load<Spawner>("data/spawner");
  EXPECT_EQ(templates->Instantiate(spawner->prefab), nullptr);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("templates/broken.json"), std::string::npos) << logged[0];
  EXPECT_NE(logged[0].find("malformed JSON"), std::string::npos) << logged[0];
  bool checked = false;
  // The list may hold other errors too, so it is searched for the one that matters.
  for (const auto& err : assets->CheckAll())
    checked |= err.file == "templates/broken.json" &&
               err.message.find("malformed JSON") != std::string::npos;
  EXPECT_TRUE(checked);
}

// Whether a file is there is remembered once seen, never while it is missing;
// forgetting the caches forgets that too.
TEST_F(TemplatesTest, AFileFoundMissingIsFoundOnceWrittenAndGoneOnceForgotten) {
  EXPECT_FALSE(assets->Exists("templates/late"));
  Write("templates/late.json", R"({"name": "Late"})");
  EXPECT_TRUE(assets->Exists("templates/late"));
  Write("data/spawner.json", R"({"prefab": "templates/late"})");
  AssetErrors errors;
  // The reference check accepts the file too, although the first question about it was answered
  // with no.
  ASSERT_NE(assets->Load<Spawner>("data/spawner", errors), nullptr);
  EXPECT_TRUE(errors.empty()) << errors.front().ToString();

  fs::remove(root / "templates/late.json");
  assets->Forget("templates/late");
  EXPECT_FALSE(assets->Exists("templates/late"));
  Write("templates/late.json", R"({"name": "Late"})");
  EXPECT_TRUE(assets->Exists("templates/late.json"));
  fs::remove(root / "templates/late.json");
  assets->ClearCache();
  EXPECT_FALSE(assets->Exists("templates/late"));
}

// Each run reads the templates afresh: a file changed between two games
// builds as it now stands, and two instances of one template are apart.
TEST_F(TemplatesTest, AChangedTemplateBuildsAsItNowStandsInTheNextGame) {
  Write("templates/leaf.json",
        R"({"name": "Leaf", "components": [{"type": "Mover", "speed": 5}]})");
  engine::GameObject* first = templates->Instantiate("templates/leaf");
  engine::GameObject* second = templates->Instantiate("templates/leaf");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Changing one instance must not reach the other or the template they were built from.
  first->GetComponent<Mover>()->speed = 1.0f;
  EXPECT_EQ(second->GetComponent<Mover>()->speed, 5.0f);

  Write("templates/leaf.json",
        R"({"name": "Leaf", "components": [{"type": "Mover", "speed": 7}]})");
  // A second engine with its own Assets starts with an empty cache, as a new game does. The first
  // engine stays alive and is not told about the change.
  engine::Engine next(engine::EngineDef{.logToConsole = false});
  // Component types are registered per engine, so the name has to be registered again.
  next.Registry().Register<Mover>("Mover");
  auto& nextAssets = next.SetModule(std::make_shared<engine::Assets>(root, next.GetLog()));
  auto& nextTemplates = next.SetModule(std::make_shared<engine::Templates>(next, nextAssets));
  next.Scenes().CreateScene("Next");
  engine::GameObject* fresh = nextTemplates.Instantiate("templates/leaf");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetComponent<Mover>()->speed, 7.0f);
}

}  // namespace
