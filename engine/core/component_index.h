#pragma once
// ComponentIndex: every live component of an engine, bucketed by its dynamic
// type, kept on attach and on release (disabled components and components of
// inactive objects included). A look-up by a type T visits only the buckets
// of types that are a T, so finding components costs what it finds, not the
// size of the scene.
//
// Each type is tested against each queried type once, on a sample component,
// the first time the two meet; the answer is kept. The engine owns the index;
// GameObject and Component keep it up to date.
//
// It also keeps, per frame hook, the components that have that hook in frame
// order (scene creation order, then the object's place in its scene, then the
// component's place on its object), so a frame calls only those.
#include <array>
#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class ComponentIndex {
 public:
  // The components of one dynamic type, in no particular order.
  struct Bucket {
    std::type_index type;
    std::vector<Component*> items;
    std::vector<std::int8_t> verdicts;  // per query id: 0 untested, 1 is one, -1 is not
  };

  ComponentIndex() = default;
  ComponentIndex(const ComponentIndex&) = delete;
  ComponentIndex& operator=(const ComponentIndex&) = delete;

  void Add(Component& component);
  void Remove(Component& component);

  // The buckets whose type is a T (T itself and every type derived from it).
  template <class T>
  const std::vector<Bucket*>& BucketsOf() {
    return Query(std::type_index(typeid(T)),
                 [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
  }

  std::size_t Size() const { return size_; }

  // The components with the hook, in frame order. Released components leave
  // an empty slot (nullptr) until the next call; components attached since
  // the last call are at the end. Call it only between walks of the list.
  const std::vector<Component*>& HookList(FrameHook hook);
  // How many components have the hook.
  std::size_t HookCount(FrameHook hook) const;
  // An object moved to another scene: its components' place in frame order changed.
  void FrameOrderChanged();
  // The order a component was attached in, across the engine (0: not attached).
  static std::uint64_t AttachOrder(const Component& component);

 private:
  struct QueryEntry {
    int id;
    bool (*matches)(const Component&);
    std::vector<Bucket*> buckets;
  };
  const std::vector<Bucket*>& Query(std::type_index type, bool (*matches)(const Component&));
  void Decide(Bucket& bucket, const Component& sample);

  using FrameKey = std::array<std::uint64_t, 3>;
  static FrameKey FrameKeyOf(const Component& component);
  struct HookEntries {
    std::vector<Component*> items;
    std::size_t holes = 0;
    FrameKey lastKey{};  // no item is later than this while sorted
    bool sorted = true;
  };
  void AddToHookLists(Component& component);
  void RemoveFromHookLists(Component& component);
  void Tidy(HookEntries& list, FrameHook hook);

  std::array<HookEntries, kFrameHookCount> hooks_;
  std::vector<std::unique_ptr<Bucket>> buckets_;
  std::unordered_map<std::type_index, Bucket*> byType_;
  std::vector<std::unique_ptr<QueryEntry>> queries_;  // by id
  std::unordered_map<std::type_index, QueryEntry*> queryByType_;
  std::uint64_t nextAttach_ = 1;
  std::size_t size_ = 0;
};

}  // namespace engine
