#pragma once
// Object: what GameObjects and Components share (a name, an id, a life block),
// and Ref<T>, the weak handle everyone but the owner holds.
//
// A Ref reads as empty from the moment its target is destroyed, even though
// the memory is only released at the end of the frame. Hold a Ref<T> wherever
// the target can die first; hold a raw pointer only inside one call.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// Shared between an object and every Ref to it; outlives the object.
struct LifeBlock {
  bool destroyed = false;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::uint64_t InstanceId() const { return instanceId_; }

  // True from the call to Destroy on; the memory goes at the end of the frame.
  bool IsDestroyed() const { return destroyed_; }
  const std::shared_ptr<LifeBlock>& Life() const { return life_; }

 protected:
  void MarkDestroyed() {
    destroyed_ = true;
    life_->destroyed = true;
  }

 private:
  std::string name_;
  std::shared_ptr<LifeBlock> life_;
  std::uint64_t instanceId_;
  bool destroyed_ = false;  // the life block's flag, kept here too for the frame's hot checks
};

// True when the object exists and has not been destroyed.
inline bool Alive(const Object* object) {
  return object && !object->IsDestroyed();
}

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  Ref(T& target) { Reset(&target); }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) { Reset(other.Get()); }

  T* Get() const { return (target_ && !life_->destroyed) ? target_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  void Reset(T* target = nullptr) {
    target_ = target;
    life_ = target ? static_cast<const Object*>(target)->Life() : nullptr;
  }

  // Two refs are equal when they were set to the same object (alive or not).
  bool operator==(const Ref& other) const { return target_ == other.target_; }
  bool operator==(const T* other) const { return Get() == other; }

  // The raw pointer it was set to, even after destruction: only for identity.
  const T* Raw() const { return target_; }

 private:
  T* target_ = nullptr;
  std::shared_ptr<LifeBlock> life_;
};

}  // namespace engine
