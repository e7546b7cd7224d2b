/*
 * Fills two buttons with bonus offers, runs the rewarded video of the tapped one and then grants
 * its bonus. OnStart draws both offers, and a click sends the button's offer to ShowBonusRV, which
 * starts the video whose reward callback starts the Grant sequence. A character change can redraw
 * offers until a grant begins. Apply and Complete each take effect once, guarded by their own
 * flags, so Grant, OnDisable and OnDestroy can all call them in that order. The last functions
 * check authored templates for a panel that would hide its own component.
 */
#include "game/meta/bonus_rv_panel.h"

#include <fmt/format.h>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/character/character_levels_data.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"
#include "game/presentation/camera_manager.h"
#include "game/services/ad_manager.h"
#include "game/services/rewarded_video_type.h"
#include "game/services/rv_datum.h"
#include "game/ui/localized_text.h"
#include "game/util/particle_effect_controller.h"

namespace game {

namespace {

// Every redraw of one panel shares this many tries.
constexpr int kMaxDraws = 100;

// Settings and save go into the context as references, so a missing one gives no context at all.
// The event hub is passed on unchecked and may be null. Callers build a fresh context for each use
// instead of keeping one.
std::optional<BonusContext> SceneContext(engine::Engine& engine) {
  const AssetAccessor* accessor = AssetAccessor::Instance();
  const GameSettings* settings = accessor ? accessor->GameSettings() : nullptr;
  SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!settings || !save) return std::nullopt;
  return BonusContext{engine, *settings, *save, GameEvents::SceneInstance()};
}

// The game has no sprite art for the offers yet: the image keeps its authored
// colour and only shows or hides (a sprite name the renderer does not know is
// an error in a window).
void SetImage(const engine::Ref<engine::Image>& ref, const std::string& sprite, bool shown) {
  (void)sprite;
  if (engine::Image* image = ref.Get()) image->Owner().SetActive(shown);
}

void SetKey(const engine::Ref<LocalizedText>& ref, const std::string& key) {
  if (LocalizedText* text = ref.Get()) {
    text->key = key;
    text->Refresh();
  }
}

}  // namespace

// --- One offer's button ---

void BonusRVUI::Fields(engine::FieldVisitor& v) {
  v("button", button);
  v("bonusIcon", bonusIcon);
  v("bonusIcon2", bonusIcon2);
  v("rareIcon", rareIcon);
  v("bonusText", bonusText);
  v("bonusText2", bonusText2);
}

void BonusRVUI::OnCreate() {
  // Both subscriptions are made with this as the owner, which is how OnDestroy finds and removes
  // them.
  if (engine::Button* b = button.Get()) b->onClick.AddListener(this, &BonusRVUI::HandleClick);
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onCharacterChanged.AddListener(this, &BonusRVUI::HandleCharacterChanged);
    subscribed_ = true;
  }
}

void BonusRVUI::OnDestroy() {
  if (engine::Button* b = button.Get()) b->onClick.RemoveListenersOf(this);
  if (GameEvents* hub = GameEvents::SceneInstance(); hub && subscribed_)
    hub->onCharacterChanged.RemoveListenersOf(this);
}

void BonusRVUI::HandleClick() {
  // Passes the offer on as it stands, null included when the button is empty;
  // BonusRVPanel::ShowBonusRV turns a null offer away.
  onButtonClicked.Invoke(bonusRV_);
}

void BonusRVUI::HandleCharacterChanged() {
  RefreshIcons();
}

// The main icon and the rare mark depend on the current context, so RefreshIcons sets them and can
// run again later. The second icon and the texts depend on the offer alone and are set just here.
void BonusRVUI::SetBonusRV(const game::BonusRV* offer) {
  if (!offer) return;
  bonusRV_ = offer;
  RefreshIcons();
  SetImage(bonusIcon2, offer->BonusIcon2(), !offer->BonusIcon2().empty());
  SetKey(bonusText2, offer->localizationText2Key);
  SetKey(bonusText, offer->localizationTextKey);
  if (LocalizedText* text = bonusText2.Get())
    text->Owner().SetActive(!offer->localizationText2Key.empty());
}

void BonusRVUI::ClearBonusRV() {
  // With the offer gone RefreshIcons returns early, so a later character change cannot bring the
  // icons back.
  bonusRV_ = nullptr;
  SetImage(bonusIcon, "", false);
  SetImage(bonusIcon2, "", false);
  if (engine::Image* rare = rareIcon.Get()) rare->Owner().SetActive(false);
}

void BonusRVUI::RefreshIcons() {
  if (!bonusRV_) return;
  std::optional<BonusContext> ctx = SceneContext(GetEngine());
  if (!ctx) return;
  const std::string icon = bonusRV_->BonusIcon(*ctx);
  SetImage(bonusIcon, icon, !icon.empty());
  if (engine::Image* rare = rareIcon.Get())
    rare->Owner().SetActive(bonusRV_->IsRareIconEnabled(*ctx));
}

// --- The panel ---

void BonusRVPanel::Fields(engine::FieldVisitor& v) {
  // CheckPanelPlacement looks this field up in the template JSON by the same literal name, so the
  // two must change together.
  v("bonusRVPanel", bonusRVPanel);
  v("bonusRVUI1", bonusRVUI1);
  v("bonusRVUI2", bonusRVUI2);
  v("isStartPanel", isStartPanel);
  v("maxBonusCameraWait", maxBonusCameraWait);
}

// A missing ad manager or context counts as not allowed, and the context is tested before it is
// read. The starting level itself qualifies: with a start at 5, level 5 passes and level 4 does
// not.
bool BonusRVPanel::OffersAllowed() {
  const AdManager* ads = AdManager::SceneInstance();
  std::optional<BonusContext> ctx = Context();
  return ads && ads->IsRewardVideoAvailable() && ctx && ctx->settings.BonusRVsEnabled() &&
         ctx->save.CurrentLevel() >= ctx->settings.StartingLevelForRVBonuses();
}

std::optional<BonusContext> BonusRVPanel::Context() {
  return SceneContext(GetEngine());
}

// Asks for a random offer until one comes back or the shared tries run out. The count goes down
// before each attempt and is refilled in OnStart alone, so redraws after character changes use
// what the first fill left over. Null means no context or no tries left.
const BonusRV* BonusRVPanel::Draw(const BonusRV* other) {
  std::optional<BonusContext> ctx = Context();
  if (!ctx) return nullptr;
  while (drawsLeft_ > 0) {
    --drawsLeft_;
    if (const BonusRV* offer = GetRandomBonusRV(*ctx, other)) return offer;
  }
  return nullptr;
}

void BonusRVPanel::OnStart() {
  // The walk goes from this component's object up through its parents, so it catches the object
  // itself as well as a panel higher up. It only logs; the setup carries on.
  engine::GameObject* panel = bonusRVPanel.Get();
  // The grant runs on this component: it must not hide with the panel.
  for (engine::GameObject* o = &Owner(); panel && o; o = o->Parent())
    if (o == panel)
      GetEngine().GetLog().Errorf(
          "bonus: BonusRVPanel on \"{}\" sits inside its own bonusRVPanel; hiding the panel would "
          "stop the grant",
          Owner().Name());

  if (panel) panel->SetActive(true);
  std::optional<BonusContext> ctx = Context();
  // ShowBonusRV stores the tapped offer in the save. A start panel keeps that value, because its
  // first draw below passes it on as the other offer; the other panels clear it.
  if (ctx && !isStartPanel) ctx->save.SetCurrentBonusRv(nullptr);
  drawsLeft_ = kMaxDraws;

  const BonusRV* first = nullptr;
  const BonusRV* second = nullptr;
  if (ctx && ctx->settings.BonusRVOverrideEnabled()) {
    first = second = ctx->settings.BonusRVOverride().Get();
  } else if (ctx) {
    if (isStartPanel) {
      // This first attempt is not counted against drawsLeft_. Each pass of the loop below is: if
      // three passes are needed, the second offer has 97 tries left. The loop also drops the saved
      // offer as an argument.
      first = GetRandomBonusRV(*ctx, ctx->save.CurrentBonusRv());
      // A start panel never opens with offer 9.
      while ((!first || first->BonusRVID() == 9) && drawsLeft_ > 0) {
        --drawsLeft_;
        first = GetRandomBonusRV(*ctx, nullptr);
      }
      // The loop can end on its last try with offer 9 still in hand, so it is rejected once more
      // here. Without a first offer no second one is drawn.
      if (first && first->BonusRVID() == 9) first = nullptr;
    } else {
      first = Draw(nullptr);
    }
    second = first ? Draw(first) : nullptr;
  }
  // Out of tries: the button shows no offer and the panel hides.
  if (BonusRVUI* b = bonusRVUI1.Get()) b->SetBonusRV(first);
  if (BonusRVUI* b = bonusRVUI2.Get()) b->SetBonusRV(second);
  filled_ = first && second;
  // The answer is kept, so HandleCharacterChanged can show or hide the panel without asking the ad
  // manager again.
  offersAllowed_ = OffersAllowed();  // asked once per showing, as the menu does
  if (panel) panel->SetActive(filled_ && offersAllowed_);

  // The flag keeps a repeated OnStart from adding the same listeners twice, which would run each
  // handler twice per event.
  if (!subscribed_) {
    subscribed_ = true;
    if (BonusRVUI* b = bonusRVUI1.Get())
      b->onButtonClicked.AddListener(this, &BonusRVPanel::ShowBonusRV);
    if (BonusRVUI* b = bonusRVUI2.Get())
      b->onButtonClicked.AddListener(this, &BonusRVPanel::ShowBonusRV);
    if (GameEvents* hub = GameEvents::SceneInstance())
      hub->onCharacterChanged.AddListener(this, &BonusRVPanel::HandleCharacterChanged);
    if (CameraManager* cameras = CameraManager::SceneInstance())
      cameras->onTransitionComplete.AddListener(this, &BonusRVPanel::HandleTransitionComplete);
  }
}

void BonusRVPanel::HandleCharacterChanged() {
  // From the reward on, the offers are settled; a redraw now would change the buttons under a
  // running or finished grant.
  if (granting_ || applied_) return;
  std::optional<BonusContext> ctx = Context();
  if (!ctx) return;
  const CharacterLevelsData* current = CurrentCharacterData(ctx->settings, &ctx->save, nullptr);
  BonusRVUI* ui1 = bonusRVUI1.Get();
  BonusRVUI* ui2 = bonusRVUI2.Get();
  const BonusRV* first = ui1 ? ui1->GetBonusRV() : nullptr;
  const BonusRV* second = ui2 ? ui2->GetBonusRV() : nullptr;
  if (first && (!current || !first->IsRVApplicableToCharacter(*current, *ctx)))
    first = Draw(nullptr);
  // The second offer is also replaced when it equals the first, because redrawing the first may
  // land on it. With A and B shown and A no longer applicable, Draw(nullptr) may return B; B then
  // fills the first button and Draw(B) looks for a new second.
  if (second && (second == first || !current || !second->IsRVApplicableToCharacter(*current, *ctx)))
    second = first ? Draw(first) : nullptr;
  // An offer that no longer applies and found no replacement leaves its button empty.
  if (ui1) first ? ui1->SetBonusRV(first) : ui1->ClearBonusRV();
  if (ui2) second ? ui2->SetBonusRV(second) : ui2->ClearBonusRV();
  filled_ = first && second;
  // A single empty button is enough to hide the panel. Once the bonus camera has been reached, its
  // visibility is left alone.
  if (!transitionToBonusRVCameraComplete_)
    if (engine::GameObject* panel = bonusRVPanel.Get()) panel->SetActive(filled_ && offersAllowed_);
}

void BonusRVPanel::ShowBonusRV(const BonusRV* offer) {
  GameEvents* hub = GameEvents::SceneInstance();
  // Raised for every tap, even one that the checks below refuse.
  if (hub) hub->onBonusRVButtonClicked.Invoke();
  AdManager* ads = AdManager::SceneInstance();
  if (!ads || !ads->IsRewardVideoAvailable() || !offer || !filled_ || granting_ || applied_ ||
      videoWait_.Pending())
    return;
  // The choice is stored before the video starts, because Apply takes the bonus to grant from this
  // member and not from the callback.
  chosenBonusRV_ = offer;
  if (SaveDataManager* save = SaveDataManager::SceneInstance()) save->SetCurrentBonusRv(offer);
  videoWait_.Show(*this, RewardedVideoType::BonusRV, rv_placements::kBonusRV, nullptr,
                  [this] { HandleRewarded(); });
}

void BonusRVPanel::HandleRewarded() {
  // A second reward report during or after a grant is ignored, so one video cannot start two
  // sequences.
  if (granting_ || applied_) return;
  granting_ = true;
  StartSequence(Grant());
  if (engine::GameObject* panel = bonusRVPanel.Get()) panel->SetActive(false);
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onBonusRVRewarded.Invoke();
}

void BonusRVPanel::HandleTransitionComplete(engine::VirtualCamera* camera) {
  CameraManager* cameras = CameraManager::SceneInstance();
  // The null test matters when no bonus camera is set: without it a null report would equal the
  // null camera and count as arrival.
  if (cameras && camera && camera == cameras->CameraData().BonusRVApplication())
    transitionToBonusRVCameraComplete_ = true;
}

engine::Sequence BonusRVPanel::Grant() {
  if (isStartPanel) {
    // A start panel has no camera move to wait for: the flag skips the loop below, and the
    // flow-started event is not raised.
    transitionToBonusRVCameraComplete_ = true;
  } else if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onBonusRVGrantedFlowStarted.Invoke();
  }
  // The bonus camera may never report (none authored, a blend cut short):
  // grant anyway after a while.
  float waited = 0.0f;
  // Adds up unscaled frame time, so a slowed or stopped game clock does not stretch the wait. With
  // a limit of 2 s and frames of 0.5 s it gives up after four frames.
  while (!transitionToBonusRVCameraComplete_ && waited < maxBonusCameraWait) {
    co_await engine::NextFrame();
    waited += GetEngine().GetTime().unscaledDeltaTime;
  }
  if (!transitionToBonusRVCameraComplete_)
    GetEngine().GetLog().Warningf(
        "bonus: the bonus camera was not live after {:.1f} s; granting anyway", maxBonusCameraWait);
  Apply();
  const AssetAccessor* accessor = AssetAccessor::Instance();
  const GameSettings* settings = accessor ? accessor->GameSettings() : nullptr;
  // The bonus is already applied while the effect plays. If the component is disabled in this
  // pause, OnDisable finds Apply already done and only raises the completion.
  co_await engine::Seconds(settings ? settings->BonusRVGrantedEffectTime() : 0.0f);
  Complete();
}

void BonusRVPanel::Apply() {
  if (applied_ || !chosenBonusRV_) return;
  // Set before the bonus runs, so a character change raised from within ApplyRVBonus neither
  // redraws the offers nor applies the bonus again.
  applied_ = true;
  std::optional<BonusContext> ctx = Context();
  if (!ctx) return;
  chosenBonusRV_->ApplyRVBonus(*ctx);
  auto* templates = GetEngine().GetModule<engine::Templates>();
  PlayerCharacter* player = FindPlayerCharacter();
  const engine::TemplateRef& effect = ctx->settings.BonusRVGrantedParticleEffect();
  if (templates && player && !effect.Path().empty()) {
    engine::InstantiateOptions options;
    glm::vec3 at = player->Owner().GetTransform().Position();
    // The effect starts at world height 0 whatever the character's height: a player at (3, 1.2, 5)
    // gets it at (3, 0, 5), turned the same way.
    at.y = 0.0f;
    options.position = at;
    options.rotation = player->Owner().GetTransform().Rotation();
    // The controller is added only when the template brings none of its own, so an authored one
    // keeps its settings.
    if (engine::GameObject* spawned = templates->Instantiate(effect, options))
      if (!spawned->GetComponent<ParticleEffectController>())
        spawned->AddComponent<ParticleEffectController>();
  }
}

void BonusRVPanel::Complete() {
  if (completed_) return;
  completed_ = true;
  // Cleared before the event goes out, so listeners that ask IsGranting already see the grant as
  // over, and a later OnDisable has nothing left to finish.
  granting_ = false;
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onBonusRVGrantedFlowComplete.Invoke();
}

// Cut off mid-grant: the bonus was paid for, so it is granted now.
void BonusRVPanel::OnDisable() {
  if (!granting_) return;
  Apply();
  Complete();
}

void BonusRVPanel::OnDestroy() {
  // Covers a destroy that was not preceded by OnDisable; after one, granting_ is already false and
  // this is skipped.
  if (granting_) {
    Apply();
    Complete();
  }
  // The wait's callback captures this, so it must not outlive the component.
  videoWait_.Cancel();
  if (BonusRVUI* b = bonusRVUI1.Get()) b->onButtonClicked.RemoveListenersOf(this);
  if (BonusRVUI* b = bonusRVUI2.Get()) b->onButtonClicked.RemoveListenersOf(this);
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onCharacterChanged.RemoveListenersOf(this);
  if (CameraManager* cameras = CameraManager::SceneInstance())
    cameras->onTransitionComplete.RemoveListenersOf(this);
}

namespace {

// A string field of a JSON object; "" when missing or not a string.
std::string StringField(const nlohmann::json& object, const char* field) {
  auto it = object.find(field);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Walks a template's objects with their paths from the root ("" for the root).
void CheckPanelPlacement(const nlohmann::json& node, const std::string& path,
                         const std::string& jsonPath, const std::string& file,
                         engine::AssetErrors& errors) {
  if (!node.is_object()) return;
  if (auto components = node.find("components");
      components != node.end() && components->is_array()) {
    for (size_t i = 0; i < components->size(); ++i) {
      const nlohmann::json& c = (*components)[i];
      if (!c.is_object() || StringField(c, "type") != "BonusRVPanel") continue;
      // An empty reference is skipped. The added slash makes the prefix test stop at whole names:
      // for a component at "Menu/Offers", "Menu" is reported but "Menu/Off" is not.
      const std::string shown = StringField(c, "bonusRVPanel");
      if (!shown.empty() && (shown == path || path.rfind(shown + "/", 0) == 0))
        errors.push_back({file, fmt::format("{}components[{}].bonusRVPanel", jsonPath, i),
                          fmt::format("\"{}\" holds the BonusRVPanel itself; hiding it on a reward "
                                      "would stop the grant (put the panel below the component)",
                                      shown)});
    }
  }
  if (auto children = node.find("children"); children != node.end() && children->is_array()) {
    for (size_t i = 0; i < children->size(); ++i) {
      const nlohmann::json& child = (*children)[i];
      const std::string name = child.is_object() ? StringField(child, "name") : "";
      // The root's own name stays out of the paths, so its children start with their bare names.
      // The JSON path grows alongside, giving messages such as
      // "children[0].components[1].bonusRVPanel".
      CheckPanelPlacement(child, path.empty() ? name : path + "/" + name,
                          fmt::format("{}children[{}].", jsonPath, i), file, errors);
    }
  }
}

}  // namespace

void CheckBonusRVPanelPlacement(engine::Assets& assets, engine::AssetErrors& errors) {
  for (const std::string& path : assets.List("templates")) {
    const nlohmann::json* tree = assets.Json(path);
    // A template without a readable tree is passed over here, and findings from all templates are
    // appended to the caller's list.
    if (tree) CheckPanelPlacement(*tree, "", "", engine::Assets::Normalise(path), errors);
  }
}

}  // namespace game
