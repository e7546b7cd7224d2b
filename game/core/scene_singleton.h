#pragma once
// SceneSingleton<T>: the one T component of the loaded scenes, found on
// demand and cached. Singleton<T>: a T of which the first copy lives for the
// whole run; copies that arrive with later scenes are removed.
//
//   class LevelManager : public SceneSingleton<LevelManager> { ... };
//   if (auto* lm = LevelManager::SceneInstance()) lm->ReloadLevel();
#include <string>
#include <typeinfo>

#include <fmt/format.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace game {

namespace detail {
std::string ShortTypeName(const std::type_info& type, engine::Engine& engine);
}

template <class T>
class SceneSingleton : public engine::Component {
 public:
  // The scene's T, or nullptr. Two or more: an error, and nullptr.
  static T* SceneInstance() {
    if (T* cached = sceneInstance_.Get()) return cached;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return nullptr;
    // Components on active objects count even while disabled: the phase states
    // are created disabled and are still found.
    auto found = engine->FindObjectsOfType<T>();
    if (found.size() > 1) {
      engine->GetLog().Error(fmt::format("There is more than one object ({})of type {} in a scene",
                                         found.size(), detail::ShortTypeName(typeid(T), *engine)));
      return nullptr;
    }
    if (found.empty()) return nullptr;
    sceneInstance_.Reset(found.front());
    return found.front();
  }

 private:
  // A cache, not ownership; reads empty once its component is destroyed.
  static inline engine::Ref<T> sceneInstance_;
};

template <class T>
class Singleton : public engine::Component {
 public:
  static T* Instance() {
    SetupInstance();
    return instance_.Get();
  }
  static bool DoesInstanceExist() { return static_cast<bool>(instance_); }

  void OnCreate() override { SetupInstance(); }

 protected:
  static void SetupInstance() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    auto all = engine->FindObjectsOfType<T>();
    if (!instance_) {
      if (all.empty()) return;
      instance_.Reset(all.front());
      engine->DontDestroyOnLoad(all.front()->Owner());
    }
    for (T* other : all) {
      if (other == instance_.Get()) continue;
      other->SetEnabled(false);
      engine->Destroy(*other);
    }
  }

 private:
  static inline engine::Ref<T> instance_;
};

}  // namespace game
