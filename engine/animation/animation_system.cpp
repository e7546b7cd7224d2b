/*
 * Ties animators to the engine's frame loop and its asset library. Of installs one instance as an
 * engine module, together with a frame callback that runs Step and an asset check that runs Check.
 * LoadController and Check read through the same Assets module and parser, the first keeping
 * results in a cache and the second keeping just the errors. Handler factories registered by name
 * are run when an animator starts a controller.
 */
#include "engine/animation/animation_system.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "engine/animation/animation_json.h"
#include "engine/assets/assets.h"

namespace engine {

namespace {

// The returned reader holds a reference to the asset library, so it must not outlive it. The JSON
// is copied out because the reader returns a value while Assets hands back a pointer.
JsonFileReader AssetReader(Assets& assets) {
  return [&assets](const std::string& file, AssetErrors& errors) -> std::optional<nlohmann::json> {
    const nlohmann::json* j = assets.Json(file, &errors);
    if (!j) return std::nullopt;
    return *j;
  };
}

}  // namespace

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) {}

AnimationSystem::~AnimationSystem() = default;

AnimationSystem& AnimationSystem::Of(Engine& engine) {
  if (AnimationSystem* existing = engine.GetModule<AnimationSystem>()) return *existing;
  AnimationSystem& system = engine.SetModule(std::make_shared<AnimationSystem>(engine));
  system.systemId_ = engine.AddSystem(FrameStage::Animation, [&system] { system.Step(); });
  // This runs on the installing call alone, since later calls return above. Without an Assets
  // module at that moment the check is not added, which is why the order of installation matters.
  if (Assets* assets = engine.GetModule<Assets>()) {
    assets->AddCheck([&system](Assets& a, AssetErrors& errors) {
      AssetErrors found = system.Check(a);
      errors.insert(errors.end(), found.begin(), found.end());
    });
  }
  return system;
}

AnimationSystem& InstallAnimation(Engine& engine) {
  return AnimationSystem::Of(engine);
}

std::shared_ptr<const AnimatorController> AnimationSystem::LoadController(
    std::string_view assetPath) {
  Assets* assets = engine_.GetModule<Assets>();
  const std::string file = Assets::Normalise(assetPath);
  if (auto it = controllers_.find(file); it != controllers_.end()) return it->second;
  std::shared_ptr<const AnimatorController> controller;
  if (!assets) {
    engine_.GetLog().Error("animation: no asset library to load " + file + " from");
  } else {
    AssetErrors errors;
    if (const nlohmann::json* j = assets->Json(file, &errors)) {
      AnimatorControllerLoad load = ParseAnimatorController(*j, file, AssetReader(*assets));
      errors.insert(errors.end(), load.errors.begin(), load.errors.end());
      controller = load.controller;
    }
    assets->LogErrors(errors);
  }
  controllers_[file] = controller;  // a broken file is reported once, not every load
  return controller;
}

bool AnimationSystem::HasStateHandler(std::string_view name) const {
  return handlers_.find(name) != handlers_.end();
}

std::shared_ptr<AnimatorStateHandler> AnimationSystem::MakeStateHandler(
    std::string_view name) const {
  auto it = handlers_.find(name);
  // The factory runs on each call, so two states naming the same handler type get separate
  // objects.
  return it == handlers_.end() ? nullptr : it->second();
}

void AnimationSystem::Add(Animator& animator) {
  if (std::none_of(animators_.begin(), animators_.end(),
                   [&animator](const Ref<Animator>& r) { return r.Raw() == &animator; }))
    animators_.emplace_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
  std::erase_if(animators_, [&animator](const Ref<Animator>& r) { return r.Raw() == &animator; });
}

void AnimationSystem::Step() {
  std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
  const Time& time = engine_.GetTime();
  // A snapshot: callbacks may create or destroy animators.
  const std::vector<Ref<Animator>> animators = animators_;
  // An animator created by a callback is missing from the snapshot and gets its first tick in the
  // next Step.
  for (const Ref<Animator>& ref : animators) {
    Animator* animator = ref.Get();
    if (animator && animator->IsActiveAndEnabled())
      animator->Tick(time.deltaTime, time.unscaledDeltaTime);
  }
}

AssetErrors AnimationSystem::Check(Assets& assets, std::string_view folder) {
  AssetErrors all;
  const JsonFileReader reader = AssetReader(assets);
  for (const std::string& path : assets.List(folder)) {
    const std::string file = Assets::Normalise(path);
    AssetErrors errors;
    const nlohmann::json* j = assets.Json(file, &errors);
    if (j && j->is_object() && j->contains("layers")) {
      AnimatorControllerLoad load = ParseAnimatorController(*j, file, reader);
      errors.insert(errors.end(), load.errors.begin(), load.errors.end());
    } else if (j) {
      ParseAnimationClip(*j, file, "", errors);
    }
    all.insert(all.end(), errors.begin(), errors.end());
  }
  // A clip used by a controller is read twice; say each problem once.
  std::set<std::tuple<std::string, std::string, std::string>> seen;
  // insert reports false for a triple already seen, so the first report stays and later ones go.
  // Two controllers using a clip with one bad field can give three equal reports, counting the
  // clip's own, and one remains.
  std::erase_if(all, [&seen](const AssetError& e) {
    return !seen.insert({e.file, e.jsonPath, e.message}).second;
  });
  return all;
}

void RegisterAnimationComponents(ComponentRegistry& registry) {
  registry.Register<Animator>("Animator");
}

}  // namespace engine
