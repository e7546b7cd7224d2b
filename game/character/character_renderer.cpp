/*
 * Translates what happens to a character into what its visual shows. OnStart subscribes to the
 * character, the hub and the animator's event forwarder; their handlers then set animator
 * parameters, restart particle systems, swap worn items and skins or start a growth bounce.
 * OnUpdate carries the values that change over time: run or fight speed, the bounce and the return
 * to normal animation speed. Without a character the visual is a standalone model with no worn
 * items and its first skin, and OnUpdate leaves it alone. Clip events travel from the forwarder
 * through handlers here to this component's own events.
 */
#include "game/character/character_renderer.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/animation/animator.h"
#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collision.h"
#include "engine/render/material.h"
#include "engine/render/render_components.h"
#include "game/character/character.h"
#include "game/character/character_levels_data.h"
#include "game/character/punch_anim_event_forwarder.h"
#include "game/character/runner_section_character_collider.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/util/particle_effect_controller.h"

namespace game {

namespace {

// The eating animation plays at most once in this many seconds.
constexpr float kEatAnimCooldown = 0.5f;
// HandlePunch cycles through the triggers Attack1 to Attack4; raising this number needs a matching
// trigger in the animator controller.
constexpr int kAttackCount = 4;
// The animator layer of the island-only gestures (eating).
constexpr int kIslandLayer = 1;
// Below this level a chest knocks the character back instead of opening.
constexpr int kChestOpeningLevel = 3;

// The registered names of components of modules above this one.
constexpr std::string_view kFoodPickupTriggerTypeName = "FoodPickupTrigger";
// This name and the next are looked up in the scene only when the matching hook is not installed.
constexpr std::string_view kBossFightStateTypeName = "BossFightState";
constexpr std::string_view kGameStateTypeName = "GameState";

// Whether the scene has an enabled component registered as `typeName` on an
// active object.
bool SceneComponentEnabled(engine::Engine& engine, std::string_view typeName) {
  bool enabled = false;
  engine.ForEachComponent([&](engine::Component& component) {
    if (!enabled && component.TypeName() == typeName && component.IsActiveAndEnabled())
      enabled = true;
  });
  return enabled;
}

// The first live component registered as `typeName` on `root` or below it.
engine::Component* FindComponentNamedInChildren(engine::GameObject& root,
                                                std::string_view typeName) {
  // Depth first: the object's own components are tried before its children. Inactive objects and
  // disabled components are found too.
  for (const auto& component : root.Components())
    if (!component->IsDestroyed() && component->TypeName() == typeName) return component.get();
  for (engine::GameObject* child : root.Children())
    if (engine::Component* found = FindComponentNamedInChildren(*child, typeName)) return found;
  return nullptr;
}

// A hook that is not installed counts as "no", so callers need no test of their own.
bool Answer(const std::function<bool()>& hook) {
  return hook && hook();
}

// References whose system is gone are passed over, as in the two helpers below.
void RestartAll(const std::vector<engine::Ref<engine::ParticleSystem>>& systems) {
  for (const auto& system : systems)
    if (engine::ParticleSystem* s = system.Get()) s->Restart();
}

void StopAll(const std::vector<engine::Ref<engine::ParticleSystem>>& systems) {
  for (const auto& system : systems)
    if (engine::ParticleSystem* s = system.Get()) s->Stop();
}

void SetAllActive(const std::vector<engine::Ref<engine::GameObject>>& objects, bool active) {
  for (const auto& object : objects)
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

// Copies the keys in their authored order. No keys give an empty curve, which UpdateBounce treats
// as an immediate jump to the target.
engine::AnimationCurve ToAnimationCurve(const CurveDatum& datum) {
  std::vector<engine::Keyframe> keys;
  keys.reserve(datum.keys.size());
  for (const CurveKeyDatum& k : datum.keys)
    keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
  return engine::AnimationCurve(std::move(keys));
}

}  // namespace

// --- Records ---

CharacterRendererHooks& CharacterRendererHooks::Of(engine::Engine& engine) {
  // Created on first use, so whoever installs a hook and the renderers that ask it share one
  // record, whichever comes first.
  if (auto* hooks = engine.GetModule<CharacterRendererHooks>()) return *hooks;
  return engine.SetModule(std::make_shared<CharacterRendererHooks>());
}

void ArmourRendererDatum::Fields(engine::FieldVisitor& v) {
  v("armorBonusRV", armorBonusRV);
  v("armourRenderers", armourRenderers);
}

void WeaponRendererDatum::Fields(engine::FieldVisitor& v) {
  v("weaponBonusRV", weaponBonusRV);
  v("weaponRenderers", weaponRenderers);
}

void SkinMaterialDatum::Fields(engine::FieldVisitor& v) {
  v("part", part);
  v("material", material);
  v("color", color);
}

void SkinDatum::Fields(engine::FieldVisitor& v) {
  v("skinIcon", skinIcon);
  v("materials", materials);
}

void CharacterRenderer::Fields(engine::FieldVisitor& v) {
  v("skinnedMeshRenderer", skinnedMeshRenderer);
  v("animator", animator);
  v("punchParticleEffect", punchParticleEffect);
  v("punchReceivedParticleEffect", punchReceivedParticleEffect);
  v("kickParticleEffect", kickParticleEffect);
  v("leftFootParticleEffectTransform", leftFootParticleEffectTransform);
  v("rightFootParticleEffectTransform", rightFootParticleEffectTransform);
  v("armourRenderers", armourRenderers);
  v("weaponRenderers", weaponRenderers);
  v("skinData", skinData);
  v("magnetParticleEffects", magnetParticleEffects);
  v("wingRenderers", wingRenderers);
  v("wingsAnimator", wingsAnimator);
  v("targetScale", targetScale);
  v("minTimeToNextEatAnim", minTimeToNextEatAnim);
  v("isNormalGameplay", isNormalGameplay);
}

// --- Look-ups ---

const GameSettings* CharacterRenderer::Settings() const {
  AssetAccessor* accessor = AssetAccessor::Instance();
  return accessor ? accessor->GameSettings() : nullptr;
}

CharacterRendererHooks& CharacterRenderer::Hooks() const {
  return CharacterRendererHooks::Of(GetEngine());
}

// May be null. The users in this code test the result, so a visual without an animator still
// handles its scale, items and skins.
engine::Animator* CharacterRenderer::Anim() const {
  return animator.Get();
}

// Asks the hooks of Character, not those of this renderer, and has no scene search to fall back
// on: without the hook the answer is false.
bool CharacterRenderer::IsRunnerStateEnabled() const {
  return Answer(CharacterHooks::Of(GetEngine()).isRunnerStateEnabled);
}

bool CharacterRenderer::IsBossFightStateEnabled() const {
  // An installed hook has the last word, even when it answers false. Only without one are the
  // scene's components searched by name.
  const CharacterRendererHooks& hooks = Hooks();
  if (hooks.isBossFightStateEnabled) return hooks.isBossFightStateEnabled();
  return SceneComponentEnabled(GetEngine(), kBossFightStateTypeName);
}

bool CharacterRenderer::IsIslandStateEnabled() const {
  const CharacterRendererHooks& hooks = Hooks();
  if (hooks.isIslandStateEnabled) return hooks.isIslandStateEnabled();
  return SceneComponentEnabled(GetEngine(), kGameStateTypeName);
}

// Outlines and base materials are collected from here down, so without a mesh object the search
// covers the whole visual.
engine::GameObject& CharacterRenderer::Model() const {
  engine::GameObject* model = skinnedMeshRenderer.Get();
  return model ? *model : Owner();
}

// Null both when the character has no visual at the moment and when that visual carries no
// CharacterRenderer.
CharacterRenderer* CharacterRenderer::Of(const game::Character& character) {
  engine::GameObject* visual = character.CurrentCharacterRenderer();
  return visual ? visual->GetComponent<CharacterRenderer>() : nullptr;
}

// --- Properties ---

void CharacterRenderer::SetMagnetEffectsEnabled(bool enabled) {
  SetAllActive(magnetParticleEffects, enabled);
}

void CharacterRenderer::SetWeaponAttackAnimsEnabled(bool enabled) {
  // The parameter is a float, not a bool, so the switch is passed as 1 or 0.
  if (engine::Animator* a = Anim()) a->SetFloat("WeaponEnabled", enabled ? 1.0f : 0.0f);
}

void CharacterRenderer::SetWingsEnabled(bool enabled) {
  wingsEnabled_ = enabled;
  SetAllActive(wingRenderers, enabled);
  if (engine::Animator* a = Anim()) a->SetBool("IsFlying", enabled);
}

bool CharacterRenderer::WingsAvailable() const {
  // The test for an empty list is needed because all_of answers true for one, which would report
  // wings on a visual that has none.
  if (wingRenderers.empty() || !wingsAnimator) return false;
  return std::all_of(wingRenderers.begin(), wingRenderers.end(),
                     [](const engine::Ref<engine::GameObject>& wing) { return bool(wing); });
}

void CharacterRenderer::SetOutlinesEnabled(bool enabled) {
  // Reaches only the renderers CollectOutlines has gathered; before that the list is empty and the
  // call does nothing.
  for (const auto& outline : outlines_)
    if (engine::MeshRenderer* r = outline.Get()) r->SetOutlineEnabled(enabled);
}

// --- Operations ---

void CharacterRenderer::AddAnimSpeed(float speedToAdd) {
  // Calls add up: two boosts of 0.5 on a speed of 1 give 2. OnUpdate then eases the speed back
  // towards 1.
  if (engine::Animator* a = Anim()) a->SetSpeed(a->Speed() + speedToAdd);
}

void CharacterRenderer::PlayCelebrateAnim() {
  if (engine::Animator* a = Anim()) a->Play("Celebrate");
}

// --- Lifecycle ---

void CharacterRenderer::OnCreate() {
  // Keeps the magnet effects hidden until OnStart decides whether they belong.
  SetMagnetEffectsEnabled(false);
}

void CharacterRenderer::OnEnable() {
  // The lists are filled by CollectEffects in OnStart. Until then this does nothing; on a later
  // enable it stops effects that would otherwise still be playing.
  StopCombatEffects();
}

void CharacterRenderer::OnStart() {
  // Converted once here and then evaluated on each frame of a bounce.
  if (const GameSettings* settings = Settings())
    bounceCurve_ = ToAnimationCurve(settings->characterGrowBounceCurve);

  if (game::Character* character = character_.Get()) {
    SubscribeToCharacter(*character);
  } else {
    // With no character nothing counts as worn, so these two calls hide the objects of all weapon
    // and armour records.
    ApplyWeapon();
    ApplyArmour();
    SetWingsEnabled(false);
    SetMagnetEffectsEnabled(false);
  }
  SubscribeToHub();
  if (const auto& subscribe = Hooks().subscribeCoinChestHits) subscribe(*this, Owner());
  SubscribeToForwarder();
  ApplySkin();
  CollectEffects();
  RemoveSelfDestructTimers();
  // Must run before the fight pose below, which switches outlines off: only outlines that are on
  // at this point are collected.
  CollectOutlines();

  engine::Animator* a = Anim();
  // A model made for the island unlock keeps out of the fight pose even while the boss fight state
  // is enabled.
  if (IsBossFightStateEnabled() && !Answer(Hooks().isIslandUnlockCharacterSet)) {
    TakeFightPose();
  } else if (a) {
    a->SetBool("HasBossFightStarted", false);
  }
  // In the runner state the legs run at a fixed full speed, so the sideways speed must no longer
  // be fed to the animator.
  if (IsRunnerStateEnabled()) {
    isNormalGameplay = false;
    if (a) a->SetFloat("Speed", 1.0f);
  }
  const GameSettings* settings = Settings();
  // Each level has its own visual, so under this setting a visual starting on the island is what
  // plays the eating animation. HandleFoodEaten stays silent under the same setting.
  if (settings && settings->playEatAnimOnlyOnLevelUp && IsIslandStateEnabled() && a)
    a->SetTrigger("EatFood");
  if (a) {
    // The gesture layer has full weight until HandleRunnerStateEntered sets it to 0.
    a->SetLayerWeight(kIslandLayer, 1.0f);
    a->SetFloat("FightSpeedMultiplier", 1.0f);
  }
}

void CharacterRenderer::SubscribeToCharacter(game::Character& character) {
  character.onJump.AddListener(this, &CharacterRenderer::HandleJump);
  character.onFoodEaten.AddListener(this, &CharacterRenderer::HandleFoodEaten);
  character.onPunch.AddListener(this, &CharacterRenderer::HandlePunch);
  character.onKick.AddListener(this, &CharacterRenderer::HandleKick);

  // A visual made after the bridge was entered (a revive) starts full grown.
  const CharacterLevelsData* data = character.CurrentCharacterData();
  // A level without a record leaves targetScale at its authored value.
  if (const CharacterLevelDatum* level =
          data ? data->FindLevelData(character.CurrentLevel()) : nullptr) {
    // A missing hook counts as "not entered" and gives the starting scale. With scales 1.0 and 1.4
    // a fresh visual begins at 1.0, one made after the bridge at 1.4.
    targetScale =
        Answer(Hooks().hasRunnerStateBeenEntered) ? level->endingScale : level->startingScale;
  }
  // Shown at once, with no bounce from the template's own scale.
  ShowScale(targetScale);
  // Recorded before the health listener is added, so the first update is compared with the health
  // this visual started at.
  previousCharacterHealth_ = character.CurrentHealth();
  character.onCharacterHealthUpdated.AddListener(this,
                                                 &CharacterRenderer::HandleCharacterHealthUpdated);

  // The change events report only later changes, so items, wings and magnet already in use are
  // applied here by hand.
  ApplyWeapon();
  ApplyArmour();
  character.onArmourChanged.AddListener(this, &CharacterRenderer::HandleArmourChanged);
  character.onWeaponChanged.AddListener(this, &CharacterRenderer::HandleWeaponChanged);
  character.onWingsEnabledChanged.AddListener(this, &CharacterRenderer::HandleWingsEnabledChanged);
  SetWingsEnabled(character.WingsEnabled());
  SetMagnetEffectsEnabled(Answer(Hooks().playerMagnetEnabled));
}

void CharacterRenderer::SubscribeToHub() {
  GameEvents* hub = GameEvents::SceneInstance();
  // Without a hub the visual still follows its character but hears nothing of the game's states.
  if (!hub) return;
  hub->onRunnerStateEntered.AddListener(this, &CharacterRenderer::HandleRunnerStateEntered);
  hub->onBossFightStarted.AddListener(this, &CharacterRenderer::HandleBossFightStarted);
  hub->onGameLostStateEntered.AddListener(this, &CharacterRenderer::HandleGameLostStateEntered);
  hub->onCharacterGotPunched.AddListener(this, &CharacterRenderer::HandleCharacterGotPunched);
  hub->onLowLevelCharacterCollisionEnter.AddListener(
      this, &CharacterRenderer::HandleLowLevelCharacterCollisionEnter);
  hub->onNewCharacterUnlockedInUnlockScreen.AddListener(
      this, &CharacterRenderer::HandleNewCharacterUnlockedInUnlockScreen);
  hub->onNewCharacterCollectedInUnlockScreen.AddListener(
      this, &CharacterRenderer::HandleNewCharacterCollectedInUnlockScreen);
  // The coin multiplier screen shares the handler of a collected character: both show the model
  // again and let it celebrate.
  hub->onEndCoinMultiplierScreenShown.AddListener(
      this, &CharacterRenderer::HandleNewCharacterCollectedInUnlockScreen);
  hub->onSkinChanged.AddListener(this, &CharacterRenderer::HandleSkinChanged);
}

void CharacterRenderer::SubscribeToForwarder() {
  engine::Animator* a = Anim();
  // Nothing can deliver clip events without an animator, so attack points, kick points and
  // footsteps stay silent for this visual.
  if (!a) {
    GetEngine().GetLog().Warning(
        fmt::format("characters: the character renderer \"{}\" has no animator; it stays still",
                    Owner().Name()));
    return;
  }
  // One forwarder per animator: a second would deliver every clip event twice.
  PunchAnimEventForwarder* forwarder = a->GetComponent<PunchAnimEventForwarder>();
  // The forwarder is put on the animator's own object, which may be a child of this one.
  if (!forwarder) forwarder = &a->Owner().AddComponent<PunchAnimEventForwarder>();
  forwarder_.Reset(forwarder);
  using R = CharacterRenderer;
  forwarder->onAnimationAttackPointReached.AddListener(this, &R::HandleAnimationAttackPointReached);
  forwarder->onKickSlowMotionPointReached.AddListener(this, &R::HandleKickSlowMotionPointReached);
  forwarder->onKickSlowMotionEndPointReached.AddListener(this,
                                                         &R::HandleKickSlowMotionEndPointReached);
  forwarder->onLeftFootstepParticleEffectPointReached.AddListener(
      this, &R::HandleLeftFootstepParticleEffectPointReached);
  forwarder->onRightFootstepParticleEffectPointReached.AddListener(
      this, &R::HandleRightFootstepParticleEffectPointReached);
}

void CharacterRenderer::CollectEffects() {
  auto collect = [](const engine::Ref<engine::GameObject>& effect,
                    std::vector<engine::Ref<engine::ParticleSystem>>& list) {
    engine::GameObject* object = effect.Get();
    if (!object) return;
    // The effect object is switched on for good; from here on Restart and Stop decide what is
    // seen. A missing effect leaves its list empty, and restarting it does nothing.
    object->SetActive(true);
    for (engine::ParticleSystem* system :
         object->GetComponentsInChildren<engine::ParticleSystem>(/*includeInactive=*/true)) {
      // Stopped right away, so that activating the object does not show an effect nobody
      // triggered.
      system->Stop();
      list.emplace_back(system);
    }
  };
  collect(punchParticleEffect, punchParticleSystems_);
  collect(punchReceivedParticleEffect, punchReceivedParticleSystems_);
  collect(kickParticleEffect, kickParticleSystems_);
}

void CharacterRenderer::RemoveSelfDestructTimers() {
  // The built-in effects are copies of effect templates that remove
  // themselves once played; here they must stay to be played again. Effects
  // made on the visual later (the evolve effect) keep their timers.
  auto remove = [this](engine::GameObject* root) {
    if (!root) return;
    for (ParticleEffectController* timer :
         root->GetComponentsInChildren<ParticleEffectController>(/*includeInactive=*/true)) {
      // Disabled before Destroy, so the timer is off even if its removal takes effect later.
      timer->SetEnabled(false);
      GetEngine().Destroy(*timer);
    }
  };
  remove(skinnedMeshRenderer.Get());
  remove(punchParticleEffect.Get());
  remove(punchReceivedParticleEffect.Get());
  remove(kickParticleEffect.Get());
}

void CharacterRenderer::CollectOutlines() {
  // Cleared first, so collecting again cannot list a renderer twice.
  outlines_.clear();
  // Parts whose outline is off are left out, so SetOutlinesEnabled(true) restores the authored
  // look and does not outline everything.
  for (engine::MeshRenderer* r :
       Model().GetComponentsInChildren<engine::MeshRenderer>(/*includeInactive=*/true))
    if (r->OutlineEnabled()) outlines_.emplace_back(r);
}

void CharacterRenderer::StopCombatEffects() {
  StopAll(punchParticleSystems_);
  StopAll(punchReceivedParticleSystems_);
  StopAll(kickParticleSystems_);
}

void CharacterRenderer::TakeFightPose() {
  // Sends UpdateAnimatorSpeeds down its fight branch, which leaves the Speed of 0 set below
  // untouched.
  isNormalGameplay = false;
  if (engine::Animator* a = Anim()) {
    a->SetFloat("Speed", 0.0f);
    a->SetBool("HasBossFightStarted", true);
    // Play names the state directly; the bool above records that the fight is on.
    a->Play("FightIdle");
  }
  SetOutlinesEnabled(false);
}

void CharacterRenderer::OnUpdate() {
  // The code below this test follows character_ without asking again, so the test has to stay
  // first.
  if (!character_) return;
  const float dt = GetEngine().GetTime().deltaTime;
  UpdateAnimatorSpeeds(dt);
  UpdateBounce(dt);
  if (engine::Animator* a = Anim()) {
    const GameSettings* settings = Settings();
    const float back = settings ? settings->animSpeedLerpBackSpeed : 0.0f;
    // With a back speed of 5 and a frame of 0.02 s, t is 0.1 and an animator speed of 2 drops to
    // 1.9. The clamp makes a very long frame land on 1 and not beyond it.
    const float t = std::clamp(back * dt, 0.0f, 1.0f);
    a->SetSpeed(a->Speed() + (1.0f - a->Speed()) * t);
  }
  // May end slightly below zero; HandleFoodEaten only asks whether it is still above.
  if (minTimeToNextEatAnim > 0.0f) minTimeToNextEatAnim -= dt;
}

void CharacterRenderer::UpdateAnimatorSpeeds(float deltaTime) {
  engine::Animator* a = Anim();
  // Wings get the same speed as the body, so both animators stay in step.
  if (isNormalGameplay) {
    const float speed = character_->CurrentSidewaysSpeedNormalized();
    if (a) a->SetFloat("Speed", speed);
    if (engine::Animator* wings = wingsAnimator.Get()) wings->SetFloat("Speed", speed);
    return;
  }
  // Outside normal gameplay only the fight multiplier moves, losing a fixed amount per second.
  const GameSettings* settings = Settings();
  const float decrease = settings ? settings->fightSpeedMultiplierDecreasePerSecond : 0.0f;
  // A top value below 1 (bad tuning) pins the multiplier at 1.
  const float top = std::max(1.0f, settings ? settings->fightSpeedMultiplierMaxValue : 1.0f);
  // With a decrease of 0.5 per second and a frame of 0.1 s, 1.3 becomes 1.25. The same clamp cuts
  // off whatever HandlePunch has added above the top value.
  currentFightSpeedMultiplier_ =
      std::clamp(currentFightSpeedMultiplier_ - decrease * deltaTime, 1.0f, top);
  if (a) a->SetFloat("FightSpeedMultiplier", currentFightSpeedMultiplier_);
}

void CharacterRenderer::UpdateBounce(float deltaTime) {
  if (!isBouncing_) return;
  const GameSettings* settings = Settings();
  const float duration = settings ? settings->characterGrowBounceTime : 0.0f;
  bounceTimePassed_ += deltaTime;
  // A bounce of no length lands on its target at once.
  const float t = duration > 0.0f ? bounceTimePassed_ / duration : 1.0f;
  // The value is a share of the way to the target and may pass 1: from 1.0 to 1.2 a value of 1.5
  // shows 1.3, which gives the overshoot.
  const float value = bounceCurve_.Empty() ? 1.0f : bounceCurve_.Evaluate(t);
  ShowScale(bounceStartScale_ + (targetScale - bounceStartScale_) * value);
  // Tested after the scale is shown, so the last frame is still drawn. t may then lie a little
  // past 1, and the curve's value there is the scale that remains.
  if (bounceTimePassed_ >= duration) isBouncing_ = false;
}

void CharacterRenderer::ShowScale(float grown) {
  grownScale_ = grown;
  GetTransform().SetLocalScale(glm::vec3(grownScale_ * scalePop_));
}

void CharacterRenderer::SetScalePop(float factor) {
  scalePop_ = factor;
  // Shows the remembered growth again with the new factor, so a pop does not disturb a running
  // bounce.
  ShowScale(grownScale_);
}

// --- Worn items and skins ---

void CharacterRenderer::ApplyWeapon() {
  engine::Animator* a = Anim();
  // Reset first; only a worn weapon with a matching record raises it again below, so taking a
  // weapon off also ends its animations.
  if (a) a->SetFloat("WeaponEnabled", 0.0f);
  const game::Character* character = character_.Get();
  const Weapon* worn = character ? character->CurrentWeapon() : nullptr;
  const CharacterLevelsData* data = character ? character->CurrentCharacterData() : nullptr;
  for (const WeaponRendererDatum& record : weaponRenderers) {
    // Matches by identity of the weapon asset. The test of worn keeps a record with an empty
    // reference from matching "no weapon" and showing itself.
    const bool shown = worn && record.weaponBonusRV.Get() == worn;
    SetAllActive(record.weaponRenderers, shown);
    // A character flagged against weapon animations still shows the weapon but keeps WeaponEnabled
    // at 0.
    if (shown && !(data && data->shouldNotUseWeaponAnims)) SetWeaponAttackAnimsEnabled(true);
  }
}

void CharacterRenderer::ApplyArmour() {
  const game::Character* character = character_.Get();
  const Armour* worn = character ? character->Armour() : nullptr;
  // Hides and shows in one pass: each record is set, so changing armour needs no separate removal
  // of the old one.
  for (const ArmourRendererDatum& record : armourRenderers)
    SetAllActive(record.armourRenderers, worn && record.armorBonusRV.Get() == worn);
}

void CharacterRenderer::ApplySkin() {
  // A model without a character has no ID to look a saved skin up by and wears the first one.
  if (!character_) {
    if (!skinData.empty() && skinnedMeshRenderer) ApplySkinRecord(skinData.front());
    return;
  }
  const CharacterLevelsData* data = character_->CurrentCharacterData();
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  // Without character data or a save the first skin is used.
  const int index = data && save ? save->GetCurrentCharacterSkinIndex(data->characterID) : 0;
  // A renderer with no skins at all ends here too, as even index 0 is out of range. The visual
  // keeps the look it has.
  if (index < 0 || index >= static_cast<int>(skinData.size())) {
    GetEngine().GetLog().Error("Not enough skins on the character renderer - " + Owner().Name());
    return;
  }
  if (skinnedMeshRenderer) ApplySkinRecord(skinData[static_cast<std::size_t>(index)]);
}

void CharacterRenderer::RememberBaseMaterials() {
  // Taken once, before the first skin is applied. A later capture would record that skin's
  // materials as the template's own look.
  if (baseMaterialsRemembered_) return;
  baseMaterialsRemembered_ = true;
  for (engine::MeshRenderer* r :
       Model().GetComponentsInChildren<engine::MeshRenderer>(/*includeInactive=*/true))
    baseMaterials_.push_back({engine::Ref<engine::MeshRenderer>(r), r->SharedMaterial()});
}

void CharacterRenderer::ApplySkinRecord(const SkinDatum& skin) {
  // Every skin starts from the template's look, so parts a skin leaves out
  // never keep the colours of the skin before.
  RememberBaseMaterials();
  // Parts destroyed since the capture are passed over.
  for (const BaseMaterial& base : baseMaterials_)
    if (engine::MeshRenderer* r = base.renderer.Get()) r->SetSharedMaterial(base.material);

  engine::GameObject& model = Model();
  // Entries are applied in order, so when two name the same part the later one wins.
  for (const SkinMaterialDatum& entry : skin.materials) {
    engine::GameObject* part = model.Find(entry.part);
    if (!part) {
      GetEngine().GetLog().Warning(fmt::format(
          "characters: the skin of \"{}\" names no part \"{}\"", Owner().Name(), entry.part));
      continue;
    }
    // A material takes precedence over a colour. With no material, or none found, shared is null
    // and the part is recoloured below.
    std::shared_ptr<engine::Material> shared =
        entry.material ? engine::MaterialLibrary::Of(GetEngine()).Shared(entry.material) : nullptr;
    // Only renderers on the part itself are changed; its children need entries of their own.
    for (engine::MeshRenderer* r : part->GetComponents<engine::MeshRenderer>()) {
      if (shared) {
        r->SetSharedMaterial(shared);
        continue;
      }
      // Recolours a copy, because the shared material may be in use on other visuals, which would
      // change colour with it.
      auto recoloured = std::make_shared<engine::Material>(*r->SharedMaterial());
      recoloured->SetBaseColor(entry.color);
      r->SetSharedMaterial(std::move(recoloured));
    }
  }
}

// --- The character's events ---

void CharacterRenderer::HandleJump() {
  if (engine::Animator* a = Anim()) a->SetTrigger("Jump");
}

void CharacterRenderer::HandleFoodEaten() {
  const GameSettings* settings = Settings();
  // With a cooldown of 0.5 s, food at 0, 0.2 and 0.6 s plays the animation for the first and the
  // third. Under the level-up setting food never triggers it.
  if (minTimeToNextEatAnim > 0.0f || (settings && settings->playEatAnimOnlyOnLevelUp)) return;
  if (engine::Animator* a = Anim()) a->SetTrigger("EatFood");
  minTimeToNextEatAnim = kEatAnimCooldown;
}

void CharacterRenderer::HandlePunch() {
  // Every punch after the first speeds the fight animations up; the
  // multiplier is clamped when it is next handed to the animator.
  if (numberOfPunches_ > 0) {
    // With an increase of 0.2 and no decay in between, the second punch brings the multiplier to
    // 1.2 and the third to 1.4.
    const GameSettings* settings = Settings();
    currentFightSpeedMultiplier_ += settings ? settings->fightSpeedMultiplierIncreasePerTap : 0.0f;
  }
  if (engine::Animator* a = Anim()) a->SetTrigger("Attack" + std::to_string(nextAttackNumber_));
  // Wraps after the last attack: 1, 2, 3, 4, then 1 again.
  nextAttackNumber_ = nextAttackNumber_ + 1 > kAttackCount ? 1 : nextAttackNumber_ + 1;
  ++numberOfPunches_;
}

void CharacterRenderer::HandleKick() {
  if (engine::Animator* a = Anim()) a->SetTrigger("Kick");
}

void CharacterRenderer::HandleCharacterHealthUpdated(game::Character* character) {
  if (!character) return;
  const int health = character->CurrentHealth();
  // Only an equal or higher health starts a bounce; a loss leaves the shown size as it is.
  if (health >= previousCharacterHealth_) {
    // The same share of the level's health band as the top speed uses.
    const CharacterLevelsData* data = character->CurrentCharacterData();
    const int levelNumber = character->CurrentLevel();
    const CharacterLevelDatum* level = data ? data->FindLevelData(levelNumber) : nullptr;
    if (level) {
      const CharacterLevelDatum* below = data->FindLevelData(levelNumber - 1);
      // Level 1 starts at health 1, and every other level starts at the threshold of the one
      // below. If that record is missing, 1 is used as well.
      const int lower = levelNumber == 1 || !below ? 1 : below->requiredHealthToEvolve;
      const int upper = level->requiredHealthToEvolve;
      // With thresholds 10 and 20, health 15 in level 2 gives (15 - 10) / (20 - 10) = 0.5. The
      // casts keep this from being an integer division, and a band with no width counts as full.
      const float t =
          upper > lower
              ? std::clamp(static_cast<float>(health - lower) / static_cast<float>(upper - lower),
                           0.0f, 1.0f)
              : 1.0f;
      // Reads the former target, so it must stay ahead of the new targetScale below.
      bounceStartScale_ = targetScale;
      bounceTimePassed_ = 0.0f;
      isBouncing_ = true;
      // For a share of 0.5 and scales 1.0 to 1.4 the new target is 1.2. UpdateBounce moves the
      // visual there.
      targetScale = level->startingScale + (level->endingScale - level->startingScale) * t;
    }
  }
  // Also stored after a loss, so recovery counts from the lower value: 15, 8, 9 ends with a
  // bounce.
  previousCharacterHealth_ = health;
}

void CharacterRenderer::HandleArmourChanged(const Armour*) {
  ApplyArmour();
}

void CharacterRenderer::HandleWeaponChanged(const Weapon*) {
  ApplyWeapon();
}

void CharacterRenderer::HandleWingsEnabledChanged() {
  // The event carries no value, so the state is read from the character again.
  if (const game::Character* character = character_.Get())
    SetWingsEnabled(character->WingsEnabled());
}

// --- The hub's events ---

void CharacterRenderer::HandleRunnerStateEntered() {
  // Stops OnUpdate from overwriting the fixed Speed of 1 set below with the sideways speed.
  isNormalGameplay = false;
  if (engine::Animator* a = Anim()) {
    // Eating belongs to the island, so its layer no longer blends into the run.
    a->SetLayerWeight(kIslandLayer, 0.0f);
    a->SetFloat("Speed", 1.0f);
  }
  SetOutlinesEnabled(false);
}

void CharacterRenderer::HandleBossFightStarted() {
  TakeFightPose();
  // The pose itself is shared with OnStart, for a visual that is made when the fight state is
  // already enabled.
  SetMagnetEffectsEnabled(false);
}

void CharacterRenderer::HandleGameLostStateEntered() {
  if (engine::Animator* a = Anim()) {
    // Drops any boost left from AddAnimSpeed, so the death animation starts at normal speed.
    a->SetSpeed(1.0f);
    a->Play("Die");
  }
  // A lost character eats nothing more and is no longer in the bridge's way.
  if (engine::Component* pickup = FindComponentNamedInChildren(Owner(), kFoodPickupTriggerTypeName))
    GetEngine().Destroy(*pickup);
  // Inactive children are searched as well, so a collider that is switched off for the moment is
  // removed too.
  if (auto* collider =
          Owner().GetComponentInChildren<RunnerSectionCharacterCollider>(/*includeInactive=*/true))
    GetEngine().Destroy(*collider);
}

void CharacterRenderer::HandleCharacterGotPunched() {
  RestartAll(punchReceivedParticleSystems_);
  // The flinch is the player's own; menu models only show the effect.
  if (engine::Animator* a = Anim(); a && character_) a->SetTrigger("GotPunched");
}

void CharacterRenderer::HandleLowLevelCharacterCollisionEnter(const engine::Collision&) {
  if (engine::Animator* a = Anim()) a->SetTrigger("FallBack");
}

void CharacterRenderer::HandleNewCharacterUnlockedInUnlockScreen() {
  // Hides the whole visual; HandleNewCharacterCollectedInUnlockScreen brings it back.
  Owner().SetActive(false);
}

void CharacterRenderer::HandleNewCharacterCollectedInUnlockScreen() {
  // Activated first, so the celebration starts on a model that is already shown.
  Owner().SetActive(true);
  PlayCelebrateAnim();
}

void CharacterRenderer::HandleSkinChanged() {
  ApplySkin();
}

void CharacterRenderer::HandleCoinChestHit() {
  engine::Animator* a = Anim();
  if (!a) return;
  // Set ahead of the reaction, so a strong gesture still playing can give way to it.
  a->SetTrigger("ExitStrongGesture");
  const game::Character* character = character_.Get();
  // Without a character the level counts as 0 and the visual falls back. Level 2 falls back as
  // well, while level 3 strikes the chest with Attack1.
  const int level = character ? character->CurrentLevel() : 0;
  a->SetTrigger(level < kChestOpeningLevel ? "FallBack" : "Attack1");
}

// --- The animation points ---

void CharacterRenderer::HandleAnimationAttackPointReached() {
  // The effect restarts before the listeners are told that the punch has landed.
  RestartAll(punchParticleSystems_);
  onAnimationAttackPointReached.Invoke();
}

void CharacterRenderer::HandleKickSlowMotionPointReached() {
  // Only passes the point on; the animator's speed is not changed here.
  onKickSlowMotionPointReached.Invoke();
}

void CharacterRenderer::HandleKickSlowMotionEndPointReached() {
  // Puts the animator back to normal speed before the effect and the listeners run, so a listener
  // may set another speed afterwards.
  if (engine::Animator* a = Anim()) a->SetSpeed(1.0f);
  RestartAll(kickParticleSystems_);
  onKickSlowMotionEndPointReached.Invoke();
}

void CharacterRenderer::HandleLeftFootstepParticleEffectPointReached() {
  SpawnFootstep(leftFootParticleEffectTransform);
}

void CharacterRenderer::HandleRightFootstepParticleEffectPointReached() {
  SpawnFootstep(rightFootParticleEffectTransform);
}

void CharacterRenderer::SpawnFootstep(const engine::Ref<engine::GameObject>& foot) {
  const GameSettings* settings = Settings();
  engine::GameObject* point = foot.Get();
  // Each foot works alone: a visual with only one foot point leaves prints on that side only.
  if (!settings || settings->characterFootstepParticleEffect.Empty() || !point) return;
  engine::InstantiateOptions options;
  // Placed at the foot with no rotation and no parent given, so the effect stands upright and is
  // not tied to the moving foot.
  options.position = point->GetTransform().Position();
  options.rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  engine::GameObject* effect =
      engine::Instantiate(GetEngine(), settings->characterFootstepParticleEffect.Path(), options);
  // The controller removes the effect once it has played, so steps do not pile up objects. A
  // template that brings its own keeps it and gets no second one.
  if (effect && !effect->GetComponent<ParticleEffectController>())
    effect->AddComponent<ParticleEffectController>();
}

void CharacterRenderer::OnDestroy() {
  if (game::Character* character = character_.Get())
    character->onJump.RemoveListener(this, &CharacterRenderer::HandleJump);
}

}  // namespace game
