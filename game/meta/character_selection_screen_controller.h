#pragma once
// CharacterSelectionScreenController: the character shop, a main-menu panel
// with a common and a rare tab of character tiles (CharacterSelectionOption).
// It builds the tiles from the settings' character lists (placeholders fill
// each tab to six), rebuilds them on every character unlock, opens the tab of
// the current character whenever it is shown, pays coins for a video, and
// runs the random unlock: for the tab's price a roulette
// (RandomCharacterSelectionUI) over the tab's locked characters picks one.
//
// The main menu shows and hides the panel by activating its object; both may
// happen any number of times. While a roulette runs the shop's buttons and
// tiles take no taps; hiding the panel then ends the roulette with its
// current pick, so a paid random unlock always delivers.
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/game_settings.h"
#include "game/services/rewarded_video_wait.h"

namespace game {

class CharacterSelectionOption;
class RandomCharacterSelectionUI;

class CharacterSelectionScreenController : public engine::Component {
 public:
  // --- Authored ---
  engine::TemplateRef commonOptionPrefab;
  engine::TemplateRef rareOptionPrefab;
  engine::Ref<engine::GameObject> themesParent;
  engine::Ref<engine::GameObject> rareCharacterOptionsParent;
  ContentRef<CharacterLevelsData> dummyCharacterData;
  engine::Ref<engine::Text> coinsPerRVText;
  std::vector<engine::Ref<engine::Button>> commonButtons;
  std::vector<engine::Ref<engine::Button>> rareButtons;
  engine::Ref<engine::Image> commonPanelButtonBgImage;
  engine::Ref<engine::Image> rarePanelButtonBgImage;
  glm::vec4 panelButtonSelectedColor{1.0f};
  glm::vec4 panelButtonNotSelectedColor{1.0f};
  engine::Ref<engine::GameObject> commonPanel;
  engine::Ref<engine::GameObject> rarePanel;
  engine::Ref<engine::Button> closePanelButton;
  engine::Ref<engine::Button> rewardVideoButton;
  engine::Ref<engine::Button> commonRandomUnlockButton;
  engine::Ref<engine::Button> rareRandomUnlockButton;
  engine::Ref<engine::Text> commonRandomUnlockButtonText;
  engine::Ref<engine::Text> rareRandomUnlockButtonText;
  // The tile grid: columns, the distance between tile centres, the first centre.
  int gridColumns = 3;
  glm::vec2 gridSpacing{160.0f, 200.0f};
  glm::vec2 gridOrigin{-160.0f, 100.0f};

  // Tiles of real characters in each tab, in list order (placeholders excluded).
  const std::vector<engine::Ref<CharacterSelectionOption>>& CurrentCommonCharacterSelectionOptions()
      const {
    return currentCommonCharacterSelectionOptions_;
  }
  const std::vector<engine::Ref<CharacterSelectionOption>>& CurrentRareCharacterSelectionOptions()
      const {
    return currentRareCharacterSelectionOptions_;
  }
  // The tile of that character in either tab; nullptr when there is none.
  CharacterSelectionOption* FindOption(int characterID) const;

  // Button actions.
  void UnlockRandomCommonCharacter();
  void UnlockRandomRareCharacter();
  void ShowGainExtraCoinsRewardVideo();
  void OpenCommonTab();
  void OpenRareTab();
  bool IsCommonTabOpen() const { return commonTabOpen_; }

  // A random unlock is paid for and its character not yet delivered.
  bool IsRandomUnlockRunning() const;
  // The roulette on show, if any.
  RandomCharacterSelectionUI* Roulette() const { return roulette_.Get(); }
  bool IsWaitingForVideo() const { return videoWait_.Pending(); }

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  enum class Tab { Common, Rare };
  void UnlockRandomCharacter(Tab tab);
  void BuildTiles();
  void BuildTab(engine::GameObject* parent, const engine::TemplateRef& prefab,
                const std::vector<const CharacterLevelsData*>& characters,
                std::vector<engine::Ref<CharacterSelectionOption>>& list, int firstIslandIndex);
  CharacterSelectionOption* MakeTile(engine::GameObject& parent, const engine::TemplateRef& prefab,
                                     const CharacterLevelsData* data, int index);
  void OpenTab(Tab tab);
  void OpenTabOfCurrentCharacter();
  void SetButtonsInteractable(bool common, bool rare, bool others);
  void HandleCharacterUnlocked(int characterID);
  void HandleCommonRandomUnlockStarted();
  void HandleRareRandomUnlockStarted();
  void HandlePanelOpened();
  void HandleRandomCharacterSelected(const CharacterLevelsData* character);
  void RemoveHubListeners();

  std::vector<engine::Ref<CharacterSelectionOption>> currentCommonCharacterSelectionOptions_;
  std::vector<engine::Ref<CharacterSelectionOption>> currentRareCharacterSelectionOptions_;
  engine::Ref<RandomCharacterSelectionUI> roulette_;
  bool built_ = false;
  bool commonTabOpen_ = true;
  RewardedVideoWait videoWait_;
  bool rouletteRunning_ = false;
};

}  // namespace game
