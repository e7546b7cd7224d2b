/*
 * Reads XML text resources, looks keys up in them for the current language, and checks content for
 * missing keys. A load picks the language record for the stored name, takes its parsed entries
 * from a cache kept with the assets (parsing on the first request), copies them into the manager
 * and then announces the change. The same run-wide state remembers which warnings were already
 * given, so both outlive the manager. The asset check reads the resources by the same function but
 * bypasses that cache.
 */
#include "game/ui/localization_manager.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/ui/language_data.h"

namespace game {

namespace {

// Everything inside an element, in document order, without the markup.
void AppendText(const pugi::xml_node& node, std::string& out) {
  // Depth first: "Go <b>now</b>!" appends "Go ", then "now", then "!". Other node types add
  // nothing.
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      out += child.value();
    else if (child.type() == pugi::node_element)
      AppendText(child, out);
  }
}

// What the run has parsed and warned about, kept with the engine's assets.
struct LocalizationRunState {
  // Keyed by resource path. Failed reads are stored too, with no entries, so a broken resource is
  // neither read nor reported again during the run.
  std::map<std::string, ParsedLanguageResource, std::less<>> resources;
  // Holds message texts or prefixed keys; an insert that succeeds means the message has not been
  // given yet.
  std::set<std::string, std::less<>> warned;
};

// Created on first use and owned by the assets module, so a new manager after a scene reload finds
// the same state.
LocalizationRunState& RunState(engine::Assets& assets) {
  if (auto* state = assets.Extension<LocalizationRunState>()) return *state;
  return assets.SetExtension(LocalizationRunState{});
}

// Faults come back as messages in the result, not as exceptions or log lines; the caller decides
// where they go.
ParsedLanguageResource ReadLanguageResource(engine::Assets& assets, const std::string& path) {
  ParsedLanguageResource out;
  const std::string source = "lang: \"" + path + "\"";
  // Two dots anywhere refuse the path, even inside a file name such as "a..b.xml".
  if (path.empty() || path.find("..") != std::string::npos) {
    out.errors.push_back(source + ": not a text resource path");
    return out;
  }
  const std::filesystem::path file = assets.Root() / path;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    out.errors.push_back(source + ": no such text resource");
    return out;
  }
  // Checked before reading so that an oversized file is never pulled into memory; the parser
  // repeats the limit for callers that pass their own text.
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxLanguageResourceBytes) {
    out.errors.push_back(
        fmt::format("{}: larger than {} bytes; not read", source, kMaxLanguageResourceBytes));
    return out;
  }
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that failed to open has its fail bit set without end-of-file, and is caught here.
  if (!in.good() && !in.eof()) {
    out.errors.push_back(source + ": cannot be read");
    return out;
  }
  return ParseLanguageResource(text, path);
}

// Keys of the LocalizedText components (and other key fields) of one
// template or scene node tree, with where they were found.
void CollectKeys(const nlohmann::json& node, const std::string& file, const std::string& where,
                 std::vector<std::pair<std::string, engine::AssetError>>& out) {
  // Walks the whole tree and builds a readable path on the way, such as "children[0].nameKey",
  // which later tells where a missing key was used.
  if (node.is_object()) {
    for (auto it = node.begin(); it != node.end(); ++it) {
      const std::string path = where.empty() ? it.key() : where + "." + it.key();
      const bool keyField = it.key() == "key" || it.key() == "levelPrefixKey" ||
                            it.key() == "nameKey" || it.key() == "characterNameLocalizationKey";
      // A key field that does not hold a string is walked like any other value.
      if (keyField && it.value().is_string()) {
        // "key" is too common a name to count everywhere, so it counts only directly inside a
        // LocalizedText component; the other three names count wherever they appear. Empty keys
        // are left out, as LocalizedText ignores them at run time.
        const bool textComponent =
            it.key() != "key" || engine::ComponentTypeOf(node) == "LocalizedText";
        if (textComponent && !it.value().get<std::string>().empty())
          out.push_back({it.value().get<std::string>(), {file, path, ""}});
        continue;
      }
      CollectKeys(it.value(), file, path, out);
    }
  } else if (node.is_array()) {
    for (std::size_t i = 0; i < node.size(); ++i)
      CollectKeys(node[i], file, fmt::format("{}[{}]", where, i), out);
  }
}

}  // namespace

// A fault of the whole document gives an error and no entries, while a nameless entry gives only a
// warning and the rest are kept.
ParsedLanguageResource ParseLanguageResource(std::string_view xml, std::string_view source) {
  ParsedLanguageResource out;
  const std::string where = fmt::format("lang: \"{}\"", source);
  if (xml.size() > kMaxLanguageResourceBytes) {
    out.errors.push_back(
        fmt::format("{}: larger than {} bytes; not read", where, kMaxLanguageResourceBytes));
    return out;
  }
  pugi::xml_document doc;
  // Whitespace-only texts are kept: a value of spaces is still a value.
  pugi::xml_parse_result parsed =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata);
  if (!parsed) {
    out.errors.push_back(fmt::format("{}: {} at byte {}; no texts loaded", where,
                                     parsed.description(), parsed.offset));
    return out;
  }
  pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "resources") {
    out.errors.push_back(fmt::format(
        "{}: the root element is <{}>, not <resources>; no texts loaded", where, root.name()));
    return out;
  }
  int index = 0;
  for (pugi::xml_node entry : root.children()) {
    if (entry.type() != pugi::node_element) continue;
    // Counts elements only, so the whitespace texts that the parse options keep do not shift the
    // entry number in messages.
    ++index;
    pugi::xml_attribute name = entry.attribute("name");
    if (!name || std::string_view(name.value()).empty()) {
      out.warnings.push_back(fmt::format("{}: entry {} (<{}>, line offset {}) has no name; skipped",
                                         where, index, entry.name(), entry.offset_debug()));
      continue;
    }
    TextKeyValue kv{name.value(), {}};
    AppendText(entry, kv.value);
    out.entries.push_back(std::move(kv));
  }
  return out;
}

const LanguageData* LanguageForStoredName(const GameSettings& settings, std::string_view name) {
  if (const LanguageData* exact = settings.GetLanguageDatum(name)) return exact;
  if (const LanguageData* english = settings.GetLanguageDatum("English")) return english;
  // Unset references in the list are passed over; the first that resolves wins.
  for (const auto& ref : settings.languagesData)
    if (ref.Get()) return ref.Get();
  return nullptr;
}

std::optional<std::string> LocalizationManager::FindValue(std::string_view key) const {
  // Scans in document order, so with duplicate keys the first entry wins. The cost grows with the
  // number of entries at each lookup.
  for (const TextKeyValue& kv : currentLanguage.textKeyValueList)
    if (kv.key == key) return kv.value;
  return std::nullopt;
}

std::string LocalizationManager::GetValue(std::string_view key) const {
  if (auto value = FindValue(key)) return *value;
  return std::string(kUndefinedText);
}

std::string LocalizationManager::GetTextOrKey(std::string_view key) const {
  if (auto value = FindValue(key)) return *value;
  if (auto* assets = GetEngine().GetModule<engine::Assets>()) {
    LocalizationRunState& state = RunState(*assets);
    std::string note = fmt::format("lang: no text \"{}\" in {}; the key is shown", key,
                                   currentLanguage.languageName.empty()
                                       ? std::string("any loaded language")
                                       : "\"" + currentLanguage.languageName + "\"");
    // Remembered by key alone, so a key missing from two languages is reported only for the one in
    // which it was first asked for.
    if (state.warned.insert("missing key " + std::string(key)).second)
      GetEngine().GetLog().Warning(note);
  }
  return std::string(key);
}

void LocalizationManager::OnCreate() {
  if (GameSessionEvents* session = GameSessionEvents::SceneInstance())
    session->onLanguageUpdated.AddListener(this, &LocalizationManager::HandleLanguageUpdated);
  Load();
}

void LocalizationManager::OnStart() {
  // Usually served from the cache. Its announcement also reaches listeners that subscribed after
  // the load in OnCreate.
  Load();
}

void LocalizationManager::OnDestroy() {
  if (GameSessionEvents* session = GameSessionEvents::SceneInstance())
    session->onLanguageUpdated.RemoveListener(this, &LocalizationManager::HandleLanguageUpdated);
}

void LocalizationManager::HandleLanguageUpdated() {
  Load();
}

// Each path through here ends with the announcement, including those where no text could be
// loaded, so listeners refresh in either case.
void LocalizationManager::Load() {
  engine::Log& log = GetEngine().GetLog();
  auto* assets = GetEngine().GetModule<engine::Assets>();
  const AssetAccessor* accessor = AssetAccessor::Instance();
  const GameSettings* settings = accessor ? accessor->GameSettings() : nullptr;
  // Cleared first, so a failed load leaves no texts of the previous language behind.
  currentLanguage = Language{};
  if (!assets || !settings) {
    log.Error("lang: no game settings; no texts loaded");
  } else {
    LocalizationRunState& state = RunState(*assets);
    SaveDataManager* save = SaveDataManager::SceneInstance();
    const std::string stored = save ? save->CurrentLanguageName() : std::string("English");
    const LanguageData* data = LanguageForStoredName(*settings, stored);
    if (!data) {
      if (state.warned.insert("lang: no languages").second)
        log.Error("lang: the settings list no languages; no texts loaded");
    } else {
      if (data->languageName != stored) {
        // The note names both languages and is itself the once-only mark, so a different stored
        // name warns again.
        const std::string note = fmt::format(
            "lang: no language \"{}\" in the settings; \"{}\" is shown (the stored choice is kept)",
            stored, data->languageName);
        if (state.warned.insert(note).second) log.Warning(note);
      }
      // This is the record's object name, not the languageName compared with the stored choice
      // above.
      currentLanguage.languageName = data->ObjectName();
      auto found = state.resources.find(data->languageText);
      // Faults are logged only on this first request; later loads of the same path take the stored
      // result silently.
      if (found == state.resources.end()) {
        ParsedLanguageResource parsed = ReadLanguageResource(*assets, data->languageText);
        for (const std::string& e : parsed.errors) log.Error(e);
        for (const std::string& w : parsed.warnings) log.Warning(w);
        found = state.resources.emplace(data->languageText, std::move(parsed)).first;
      }
      // A copy, so clearing currentLanguage at the next load leaves the cached entries intact.
      currentLanguage.textKeyValueList = found->second.entries;
    }
  }
  loaded_ = true;
  // Invoked last because listeners look their texts up during the call and must find the new
  // entries.
  if (GameSessionEvents* session = GameSessionEvents::SceneInstance())
    session->onLanguageTextUpdate.Invoke();
}

std::string Localized(std::string_view key) {
  const LocalizationManager* texts = LocalizationManager::SceneInstance();
  // With a manager present a missing key gives "Undefined" and no warning, unlike GetTextOrKey.
  return texts ? texts->GetValue(key) : std::string(key);
}

// Gathers the key set of each language, then the keys used by the content, and reports each use
// against each language that lacks it: one key used in two places and missing from three languages
// gives six errors.
void CheckLocalizationKeys(engine::Assets& assets, engine::AssetErrors& errors) {
  const GameSettings* settings = LoadGameSettings(assets);
  if (!settings) return;  // the settings report their own errors
  struct Resource {
    std::string name;
    std::set<std::string, std::less<>> keys;
  };
  std::vector<Resource> languages;
  for (const auto& ref : settings->languagesData) {
    const LanguageData* data = ref.Get();
    if (!data) continue;
    ParsedLanguageResource parsed = ReadLanguageResource(assets, data->languageText);
    for (const std::string& e : parsed.errors) errors.push_back({data->languageText, "", e});
    for (const std::string& w : parsed.warnings) errors.push_back({data->languageText, "", w});
    Resource r{data->languageName, {}};
    // A language whose resource failed to parse ends up with an empty set, so each used key is
    // reported for it besides the parse error itself.
    for (const TextKeyValue& kv : parsed.entries) r.keys.insert(kv.key);
    languages.push_back(std::move(r));
  }
  std::vector<std::pair<std::string, engine::AssetError>> used;
  for (std::string_view folder : {"templates", "scenes", "data/characters"}) {
    for (const std::string& path : assets.List(folder)) {
      const nlohmann::json* doc = assets.Json(path);
      if (doc) CollectKeys(*doc, engine::Assets::Normalise(path), "", used);
    }
  }
  for (const auto& [key, where] : used) {
    for (const Resource& language : languages) {
      if (language.keys.contains(key)) continue;
      // Copied to keep the file and field path found by CollectKeys; only the message differs
      // between languages.
      engine::AssetError e = where;
      e.message =
          fmt::format("text key \"{}\" is missing from the language \"{}\"", key, language.name);
      errors.push_back(std::move(e));
    }
  }
}

}  // namespace game
