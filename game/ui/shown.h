#pragma once
// SetShown: shows or hides the object an authored reference names (for a
// component, the object it sits on), or each of a list of them; an empty
// reference does nothing.
#include <type_traits>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace game {

template <class T>
void SetShown(const engine::Ref<T>& ref, bool shown) {
  T* target = ref.Get();
  if (!target) return;
  if constexpr (std::is_same_v<T, engine::GameObject>) {
    target->SetActive(shown);
  } else {
    target->Owner().SetActive(shown);
  }
}

// Every object of the list, shown or hidden alike.
template <class T>
void SetShown(const std::vector<engine::Ref<T>>& refs, bool shown) {
  for (const engine::Ref<T>& ref : refs) SetShown(ref, shown);
}

}  // namespace game
