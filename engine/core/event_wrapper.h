#pragma once
// EventWrapper<Args...>: an event with an ordered list of listeners.
//
//   hub.onFoodChanged.AddListener(this, &FoodSpawner::HandleFoodChanged);
//   hub.onFoodChanged.RemoveListener(this, &FoodSpawner::HandleFoodChanged);
//   hub.onFoodChanged.Invoke();
//
// A listener is bound to an owner object and (usually) one of its member
// functions; RemoveListener removes every entry with the same owner and
// method. Invoke calls the listeners in registration order, synchronously,
// on the list as it was when Invoke began: listeners added or removed by a
// handler take effect from the next Invoke. Listeners whose owner has been
// destroyed are skipped (and dropped the next time the list changes).
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace engine {

// How an event argument reads in the event trace, as JSON text. Objects read
// as their name, components as their object's name; a type can add `std::string TraceJson(const
// T&)` for itself.
namespace trace {
template <class T>
concept HasTraceJson = requires(const T& t) {
  { TraceJson(t) } -> std::convertible_to<std::string>;
};
std::string Quote(std::string_view text);
template <class T>
std::string ToJson(const T& value) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_enum_v<U>) {
    return std::to_string(static_cast<long long>(value));
  } else if constexpr (std::is_integral_v<U>) {
    return std::to_string(value);
  } else if constexpr (std::is_floating_point_v<U>) {
    return fmt::format("{}", value);
  } else if constexpr (std::is_same_v<U, glm::vec4>) {
    return fmt::format("[{},{},{},{}]", value.x, value.y, value.z, value.w);
  } else if constexpr (std::is_pointer_v<U> &&
                       std::is_base_of_v<Component, std::remove_cv_t<std::remove_pointer_t<U>>>) {
    // A component reads as its object's name.
    return value ? Quote(static_cast<const Component*>(value)->Owner().Name()) : "null";
  } else if constexpr (std::is_pointer_v<U> &&
                       std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<U>>>) {
    return value ? Quote(static_cast<const Object*>(value)->Name()) : "null";
  } else if constexpr (std::is_base_of_v<Object, U>) {
    return Quote(static_cast<const Object&>(value).Name());
  } else if constexpr (HasTraceJson<U>) {
    return TraceJson(value);
  } else {
    return "null";
  }
}
}  // namespace trace

template <class... Args>
class EventWrapper {
 public:
  using Function = std::function<void(Args...)>;

  template <class C>
  void AddListener(C* owner, void (C::*method)(Args...)) {
    Listener l = Make(owner, method);
    l.call = [owner, method](Args... args) { (owner->*method)(std::forward<Args>(args)...); };
    Append(std::move(l));
  }

  template <class C>
  void RemoveListener(C* owner, void (C::*method)(Args...)) {
    Listener key = Make(owner, method);
    Rewrite([&](std::vector<Listener>& list) {
      std::erase_if(list, [&](const Listener& l) { return l.SameAs(key); });
    });
  }

  template <class C>
  bool HasListener(C* owner, void (C::*method)(Args...)) const {
    Listener key = Make(owner, method);
    for (const auto& l : *list_)
      if (l.SameAs(key)) return true;
    return false;
  }

  // A callable bound to an owner (nullptr: lives as long as the event).
  // Removed with RemoveListenersOf(owner).
  void AddListener(const Object* owner, Function fn) {
    Listener l;
    l.owner = owner;
    if (owner) l.life = owner->Life();
    l.call = std::move(fn);
    Append(std::move(l));
  }

  void RemoveListenersOf(const Object* owner) {
    Rewrite([&](std::vector<Listener>& list) {
      std::erase_if(list, [&](const Listener& l) { return l.owner == owner; });
    });
  }

  void RemoveAllListeners() { list_ = std::make_shared<const std::vector<Listener>>(); }

  // Listeners whose owner is alive.
  int ListenerCount() const {
    int n = 0;
    for (const auto& l : *list_)
      if (l.Alive()) ++n;
    return n;
  }

  void Invoke(Args... args) const {
    if (observer_) {
      if constexpr (sizeof...(Args) == 0) {
        observer_("null");
      } else {
        observer_((trace::ToJson(args), ...));
      }
    }
    auto snapshot = list_;  // one reference count, whatever the handlers change
    for (const auto& l : *snapshot)
      if (l.Alive()) l.call(args...);
  }

  // Sees every Invoke before the listeners, with the argument as JSON text
  // ("null" when there is none); the event trace uses it.
  void SetObserver(std::function<void(const std::string& argJson)> observer) {
    observer_ = std::move(observer);
  }

 private:
  struct Listener {
    const void* owner = nullptr;
    std::shared_ptr<LifeBlock> life;
    std::array<unsigned char, 2 * sizeof(void*)> method{};
    bool hasMethod = false;
    Function call;

    bool Alive() const { return !life || !life->destroyed; }
    bool SameAs(const Listener& o) const {
      return owner == o.owner && hasMethod == o.hasMethod && method == o.method;
    }
  };

  template <class C>
  static Listener Make(C* owner, void (C::*method)(Args...)) {
    static_assert(sizeof(method) <= 2 * sizeof(void*), "unexpected member pointer size");
    Listener l;
    l.owner = static_cast<const Object*>(owner);
    if (owner) l.life = static_cast<const Object*>(owner)->Life();
    std::memcpy(l.method.data(), &method, sizeof(method));
    l.hasMethod = true;
    return l;
  }

  template <class F>
  void Rewrite(F&& change) {
    auto next = std::make_shared<std::vector<Listener>>();
    next->reserve(list_->size() + 1);
    for (const auto& l : *list_)
      if (l.Alive()) next->push_back(l);
    change(*next);
    list_ = std::move(next);
  }

  void Append(Listener l) {
    Rewrite([&](std::vector<Listener>& list) { list.push_back(std::move(l)); });
  }

  std::shared_ptr<const std::vector<Listener>> list_ =
      std::make_shared<const std::vector<Listener>>();
  std::function<void(const std::string&)> observer_;
};

}  // namespace engine
