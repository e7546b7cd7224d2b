#pragma once
// LanguageData: the authored record of one language the game speaks: the name
// stored in the save data, its icon, and its text resource (an XML file under
// assets/lang/ whose root `resources` holds one element per text, keyed by the
// attribute `name`).
#include <string>

#include "engine/assets/assets.h"
#include "engine/core/fields.h"

namespace game {

class LanguageData {
 public:
  std::string languageName;  // "English"
  std::string languageIcon;  // sprite name
  std::string languageText;  // asset path of the XML resource, "lang/en.xml"
  // The option label shows the record's own name, which is its file name.
  std::string ObjectName() const { return objectName; }
  std::string objectName;

  void Fields(engine::FieldVisitor& v);
  void Validate(engine::AssetValidation& check) const;
};

// Installs the kind, so the settings' languagesData loads these records, and
// the --check-assets rule that every text key used is in every language.
void RegisterLanguageContentKind(engine::Assets& assets);

}  // namespace game
