// Texts in the player's language: the resource parser, the manager's choice
// of language and its fallbacks, the labels that follow a language switch,
// the language list, and the --check-assets rule for keys.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/render/render_components.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/ui/language_data.h"
#include "game/ui/language_selection_panel.h"
#include "game/ui/localization_manager.h"
#include "game/ui/localized_text.h"
#include "tests/support/scene_test.h"

namespace game {
namespace {

// One row of the parser table. Errors and warnings are compared as counts, so a row does not pin
// the wording of a message.
struct ParseCase {
  const char* name;
  const char* xml;
  // Expected in document order with duplicates kept, since the test compares by index.
  std::vector<TextKeyValue> entries;
  int errors;
  int warnings;
};

TEST(LanguageResourceParser, ReadsEveryEntryAndReportsEachFault) {
  // An entry with no name attribute and one with an empty name count alike: three elements, two of
  // them nameless, give one entry and two warnings. A bad root or malformed XML gives no entries
  // at all, even where a well-formed entry came first.
  const ParseCase cases[] = {
      {"duplicate keys all stay, in order",
       R"(<resources><string name="a">one</string><string name="a">two</string></resources>)",
       {{"a", "one"}, {"a", "two"}},
       0,
       0},
      {"entities and character references",
       R"(<resources><s name="e">Fish &amp; chips &lt;3 &#x4E2D;&#25991;</s></resources>)",
       {{"e", "Fish & chips <3 中文"}},
       0,
       0},
      {"CDATA is text",
       R"(<resources><s name="c"><![CDATA[<b>bold</b> & more]]></s></resources>)",
       {{"c", "<b>bold</b> & more"}},
       0,
       0},
      {"whitespace is kept, also alone",
       "<resources><s name=\"w\">  two  spaces </s><s name=\"blank\">   </s></resources>",
       {{"w", "  two  spaces "}, {"blank", "   "}},
       0,
       0},
      {"nested markup is dropped, its text kept; any element name counts",
       R"(<resources><string name="n">Tap <b>here</b> now</string><item name="o">x</item></resources>)",
       {{"n", "Tap here now"}, {"o", "x"}},
       0,
       0},
      {"an entry without a name is skipped with a warning",
       R"(<resources><s>lost</s><s name="">empty</s><s name="k">kept</s></resources>)",
       {{"k", "kept"}},
       0,
       2},
      {"no <resources> root: nothing, one error",
       R"(<strings><s name="k">v</s></strings>)",
       {},
       1,
       0},
      {"malformed document: nothing, one error",
       R"(<resources><s name="k">v</resources>)",
       {},
       1,
       0},
      {"empty document: nothing, one error", "", {}, 1, 0},
      {"Chinese round trip",
       "<resources><s name=\"zh\">点击开始</s></resources>",
       {{"zh", "点击开始"}},
       0,
       0},
  };
  for (const ParseCase& c : cases) {
    // Puts the row's name into every failure below, which would otherwise show only the shared
    // line.
    SCOPED_TRACE(c.name);
    ParsedLanguageResource parsed = ParseLanguageResource(c.xml, "lang/test.xml");
    // Must be an ASSERT: the loop below indexes parsed.entries by the expected size. A mismatch
    // ends the whole test, so later rows do not run.
    ASSERT_EQ(parsed.entries.size(), c.entries.size());
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(parsed.entries[i].key, c.entries[i].key);
      EXPECT_EQ(parsed.entries[i].value, c.entries[i].value);
    }
    EXPECT_EQ(static_cast<int>(parsed.errors.size()), c.errors);
    EXPECT_EQ(static_cast<int>(parsed.warnings.size()), c.warnings);
    // Only errors have to carry the path passed to the parser; warnings are just counted.
    for (const std::string& e : parsed.errors)
      EXPECT_NE(e.find("lang/test.xml"), std::string::npos) << "names the resource: " << e;
  }
}

// A game scene over the game's own assets: the loading scene's session hub,
// save data and settings, and a game scene with the manager.
class LocalizationTest : public test_support::SceneTest {
 protected:
  LocalizationTest() : SceneTest("localization") {}

  // Call this once before LoadGameScene. The session hub and save data go into a loading scene
  // that LoadGameScene never unloads, so they outlive each game scene. Files a test writes itself
  // must be in assetsDir before this call.
  void Connect(const std::filesystem::path& assetsDir) {
    game::GameDef def = MakeGameDef();
    def.assetsDir = assetsDir;
    ConnectEngine(std::move(def));
    auto& loading = engine->Scenes().CreateScene("2_Loading");
    session = &loading.CreateObject("GameSessionEvents").AddComponent<GameSessionEvents>();
    save = &loading.CreateObject("SaveData").AddComponent<SaveDataManager>();
    save->Bind(*store, engine->GetLog(), nullptr);
  }
  void ConnectRepoAssets() { Connect(test_support::RepoRoot() / "assets"); }

  // A fresh game scene, as every level reload makes one.
  void LoadGameScene() {
    // The unload is asynchronous, so frames are stepped to let the old scene go before the next is
    // built. Any pointer a test took into the old scene is stale afterwards.
    if (gameScene) {
      engine->Scenes().UnloadSceneAsync(*gameScene);
      StepFrames(2);
    }
    gameScene = &CreateGameScene();
    gameScene->CreateObject("GameEvents").AddComponent<GameEvents>();
    // Created last, because the manager picks its language at creation and needs the save data
    // from Connect by then.
    manager = &gameScene->CreateObject("LocalizationManager").AddComponent<LocalizationManager>();
  }

  // Copies the text of every warning captured so far and clears nothing, so a count taken from it
  // covers all loads since the start of the test.
  std::vector<std::string> Warnings() const {
    std::vector<std::string> out;
    for (const auto& m : capture->Messages())
      if (m.level == engine::LogLevel::Warning) out.push_back(m.text);
    return out;
  }

  // These four are plain pointers to objects the scenes own. Session and save are set by Connect;
  // gameScene and manager are replaced by each LoadGameScene.
  GameSessionEvents* session = nullptr;
  SaveDataManager* save = nullptr;
  engine::Scene* gameScene = nullptr;
  LocalizationManager* manager = nullptr;
};

TEST_F(LocalizationTest, LoadsTheStoredLanguageAtCreationAndFallsBackToEnglish) {
  ConnectRepoAssets();
  LoadGameScene();
  // Read before any frame ran: labels that read once at their start see it.
  EXPECT_EQ(manager->GetValue("tap_to_play"), "TAP TO PLAY");
  EXPECT_EQ(manager->CurrentLanguage().languageName, "English");
  EXPECT_EQ(manager->GetValue("no_such_key"), "Undefined");
  EXPECT_EQ(manager->GetValue("TAP_TO_PLAY"), "Undefined") << "keys are case-sensitive";

  // No frame is stepped between the switch and the checks, so the manager has to change language
  // within this call.
  save->SetCurrentLanguageName("Chinese");
  EXPECT_EQ(manager->GetValue("tap_to_play"), "点击开始");
  EXPECT_EQ(manager->CurrentLanguage().languageName, "简体中文");

  // An unknown stored name: English, one warning over several loads, the
  // stored name left as it is.
  store->SetString(save_keys::kCurrentLanguageName, "Klingon");
  LoadGameScene();
  LoadGameScene();
  // The third load with the unknown name, this time on an existing manager. A warning per load
  // would make the count below 3, not 1.
  manager->Load();
  EXPECT_EQ(manager->GetValue("tap_to_play"), "TAP TO PLAY");
  EXPECT_EQ(save->CurrentLanguageName(), "Klingon");
  int unknown = 0;
  // Each comparison adds 0 or 1, so this counts the warnings that mention the name.
  for (const std::string& w : Warnings()) unknown += w.find("Klingon") != std::string::npos;
  EXPECT_EQ(unknown, 1);
}

TEST_F(LocalizationTest, SwitchingLanguageRefreshesEveryLabelAndAMissingKeyShowsItself) {
  ConnectRepoAssets();
  LoadGameScene();
  engine::GameObject* lost = templates->Instantiate("templates/screens/game_lost");
  engine::GameObject* gate = templates->Instantiate("templates/world/island_gate");
  ASSERT_NE(lost, nullptr);
  ASSERT_NE(gate, nullptr);
  auto& missing = gameScene->CreateObject("Missing");
  missing.AddComponent<engine::Text>();
  // The key is set after the component is added but before the first frame, in time for the
  // label's start to read it.
  missing.AddComponent<LocalizedText>().key = "not_a_key";
  StepFrames(1);

  // Both helpers look the text up anew on each call, so the same call shows the state before and
  // after a switch.
  auto title = [&] { return lost->Find("Panel/Title")->GetComponent<engine::Text>()->text; };
  auto gateText = [&] { return gate->GetComponentInChildren<engine::TextLabel>(true)->text; };
  EXPECT_EQ(title(), "OOPS!");
  EXPECT_EQ(gateText(), "NEED LEVEL 2");
  // A label falls back to its key, whereas GetValue answers "Undefined" for the same missing key.
  EXPECT_EQ(missing.GetComponent<engine::Text>()->text, "not_a_key");

  // The label checks that follow run without a frame in between, so active labels must refresh
  // during the switch itself.
  save->SetCurrentLanguageName("Chinese");
  EXPECT_EQ(title(), "哎呀！");
  EXPECT_EQ(gateText(), "需要2级");
  // Passing true brings in labels on inactive objects too, which is why the loop has to skip them.
  std::vector<LocalizedText*> labels = lost->GetComponentsInChildren<LocalizedText>(true);
  ASSERT_FALSE(labels.empty());
  for (LocalizedText* label : labels) {
    if (!label->Owner().ActiveInHierarchy()) continue;  // reads its text when it starts
    const std::string shown = label->Owner().GetComponent<engine::Text>()->text;
    EXPECT_EQ(shown, manager->GetValue(label->key)) << label->key;
  }
  engine::GameObject* restart = lost->Find("Panel/RestartButton");
  // Guards the next step: if the button were already active, its label would have started before
  // the switch and the late start would go untested.
  ASSERT_FALSE(restart->ActiveInHierarchy()) << "the button waits before it shows";
  restart->SetActive(true);
  StepFrames(1);
  EXPECT_EQ(restart->Find("Label")->GetComponent<engine::Text>()->text, "重新开始")
      << "a label that starts after the switch reads the new language";
  save->SetCurrentLanguageName("English");
  EXPECT_EQ(title(), "OOPS!");

  // The label reads its key at its start and again on both switches, yet only one warning may name
  // it.
  int missingWarnings = 0;
  for (const std::string& w : Warnings())
    missingWarnings += w.find("not_a_key") != std::string::npos;
  EXPECT_EQ(missingWarnings, 1) << "a missing key is reported once, however often it is read";
}

TEST_F(LocalizationTest, TheLanguagePanelListsEveryLanguageAndChoosingOneStoresIt) {
  ConnectRepoAssets();
  LoadGameScene();
  // Taken with one manager alive and no panel, so the manager's own listener is already in this
  // number.
  const int sessionListenersBefore = session->onLanguageUpdated.ListenerCount();
  for (int reload = 0; reload < 10; ++reload) {
    LoadGameScene();
    ASSERT_NE(templates->Instantiate("templates/ui/language_panel"), nullptr);
    StepFrames(1);
  }
  LanguageSelectionPanel* panel = engine->FindObjectOfType<LanguageSelectionPanel>();
  ASSERT_NE(panel, nullptr);
  // One manager, one panel and one option per language listen; nothing of
  // the ten scenes before stays on the hub that outlives them.
  EXPECT_EQ(session->onLanguageUpdated.ListenerCount(), sessionListenersBefore + 1 + 2);

  // Guards the indexing below, which also fixes the order: English first, Chinese second.
  ASSERT_EQ(panel->LanguageOptions().size(), 2u);
  LanguageOptionUI* english = panel->LanguageOptions()[0].Get();
  LanguageOptionUI* chinese = panel->LanguageOptions()[1].Get();
  EXPECT_EQ(english->languageNameText->text, "English");
  EXPECT_EQ(chinese->languageNameText->text, "简体中文") << "the record's own name is shown";
  EXPECT_TRUE(english->IsSelected());
  EXPECT_EQ(english->optioinBgImage->color, english->selectedColor);
  EXPECT_EQ(chinese->optioinBgImage->color, chinese->notSelectedColor);

  // The click drives the whole chain: the option stores the name, the manager loads the language
  // and the panel rebuilds its list. The english and chinese pointers belong to the old list, so
  // later checks go through the panel again.
  chinese->button->onClick.Invoke();
  EXPECT_EQ(save->CurrentLanguageName(), "Chinese");
  EXPECT_EQ(manager->GetValue("settings_language"), "语言");
  StepFrames(1);  // the old options go at the end of the frame
  ASSERT_EQ(panel->LanguageOptions().size(), 2u) << "the list is rebuilt, not added to";
  // Counts the child objects as well, which catches old option objects left under the root after
  // the list itself was replaced.
  EXPECT_EQ(panel->optionsRoot->Children().size(), 2u);
  EXPECT_TRUE(panel->LanguageOptions()[1]->IsSelected());
  EXPECT_EQ(panel->LanguageOptions()[1]->optioinBgImage->color,
            panel->LanguageOptions()[1]->selectedColor);

  // A stored name the game does not know: English is on show, so it is marked.
  store->SetString(save_keys::kCurrentLanguageName, "Klingon");
  // Raised by hand, because writing to the store directly notifies nobody.
  session->onLanguageUpdated.Invoke();
  StepFrames(1);
  EXPECT_TRUE(panel->LanguageOptions()[0]->IsSelected());
  EXPECT_FALSE(panel->LanguageOptions()[1]->IsSelected());
}

// Broken content: a resource without its root and an entry without a name.
class BrokenLanguageTest : public LocalizationTest {};

TEST_F(BrokenLanguageTest, ABrokenResourceGivesUndefinedAndTheCheckNamesEveryMissingKey) {
  // Only these two folders are copied; the language files are written by the test, so their
  // contents are fully known.
  CopyAssets("data");
  CopyAssets("templates");
  Write("lang/en.xml",
        std::string(R"(<resources><s name="hello">Hello</s><s>nameless</s></resources>)"));
  Write("lang/zh.xml", std::string(R"(<strings><s name="hello">你好</s></strings>)"));
  // The two keys cover each outcome: "hello" is readable in English only, since the Chinese file
  // has the wrong root, and "goodbye" is in neither file.
  Write("templates/ui/sign.json",
        nlohmann::json::parse(R"({ "name": "Sign", "components": [ { "type": "Text" },
            { "type": "LocalizedText", "key": "hello" } ],
            "children": [ { "name": "Other", "components": [ { "type": "Text" },
            { "type": "LocalizedText", "key": "goodbye" } ] } ] })"));
  Connect(root);
  LoadGameScene();
  int nameless = 0;
  for (const std::string& w : Warnings()) nameless += w.find("has no name") != std::string::npos;
  EXPECT_EQ(nameless, 1);
  // TakeErrors also empties the list, so the second call below sees only what the switch to
  // Chinese caused.
  std::vector<std::string> errors = TakeErrors();
  ASSERT_EQ(errors.size(), 1u) << "the settings' own check of the language record";
  EXPECT_NE(errors[0].find("lang/zh.xml"), std::string::npos) << errors[0];
  EXPECT_EQ(manager->GetValue("hello"), "Hello");

  save->SetCurrentLanguageName("Chinese");
  errors = TakeErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("lang/zh.xml"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("<resources>"), std::string::npos) << errors[0];
  // A known language whose resource fails does not borrow English texts, unlike an unknown stored
  // name, which falls back to English as a whole.
  EXPECT_EQ(manager->GetValue("hello"), "Undefined");

  engine::AssetErrors found;
  CheckLocalizationKeys(*assets, found);
  // One message must hold the file, the key and the language together. The quotes around key and
  // language keep a longer name that merely contains them from matching.
  auto reported = [&](const std::string& key, const std::string& language) {
    for (const auto& e : found)
      if (e.file == "templates/ui/sign.json" &&
          e.message.find('"' + key + '"') != std::string::npos &&
          e.message.find('"' + language + '"') != std::string::npos)
        return true;
    return false;
  };
  EXPECT_TRUE(reported("goodbye", "English"));
  EXPECT_TRUE(reported("goodbye", "Chinese"));
  EXPECT_TRUE(reported("hello", "Chinese"));
  EXPECT_FALSE(reported("hello", "English"));
}

// Runs on the repository's assets without an engine or scene, so the language content kind is
// registered here by hand before the check.
TEST(ShippedLanguages, EveryKeyTheGameUsesIsInBothLanguages) {
  engine::Log log;
  engine::Assets assets(test_support::RepoRoot() / "assets", log);
  RegisterLanguageContentKind(assets);
  engine::AssetErrors errors;
  CheckLocalizationKeys(assets, errors);
  // ADD_FAILURE does not stop the test, so one run lists every missing key; an empty list passes.
  for (const auto& e : errors) ADD_FAILURE() << e.ToString();
}

}  // namespace
}  // namespace game
