#include "game/ui/language_data.h"

#include <filesystem>

#include <pugixml.hpp>

#include "game/core/game_settings.h"
#include "game/ui/localization_manager.h"

namespace game {

void LanguageData::Fields(engine::FieldVisitor& v) {
  v("name", objectName, engine::kRequired);
  v("languageName", languageName, engine::kRequired);
  v("languageIcon", languageIcon);
  v("languageText", languageText, engine::kRequired);
}

void LanguageData::Validate(engine::AssetValidation& check) const {
  if (languageText.find("..") != std::string::npos) {
    check.Error("languageText", "a text resource path may not leave the assets folder");
    return;
  }
  if (languageText.empty()) return;  // reported as a missing required field
  std::filesystem::path file = check.assets.Root() / languageText;
  // Only a plain file is read: a folder (or a device) handed to the XML
  // reader reports a nonsense size and would have it allocate without bound.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    check.Error("languageText", "\"" + languageText + "\": no such text resource");
    return;
  }
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_file(file.c_str());
  if (!parsed) {
    check.Error("languageText", "\"" + languageText + "\": " + parsed.description() + " at byte " +
                                    std::to_string(parsed.offset));
    return;
  }
  if (!doc.child("resources"))
    check.Error("languageText", "\"" + languageText + "\": the root element must be <resources>");
}

void RegisterLanguageContentKind(engine::Assets& assets) {
  ContentKindHooks<LanguageData> hooks;
  hooks.name = [](const LanguageData& d) -> std::string_view { return d.languageName; };
  RegisterContentKind<LanguageData>(assets, "language", hooks);
  assets.AddCheck(&CheckLocalizationKeys);
}

}  // namespace game
