/*
 * Files components by dynamic type for look-ups and by frame hook for the per-frame walks. Add
 * places a component in its type's bucket and in its hook lists, storing the slots on the
 * component so that Remove needs no search. Type queries are answered from verdicts cached per
 * bucket. Hook lists are repaired lazily: adding and removing only leave holes or a cleared sorted
 * flag, and HookList tidies them before handing the list out.
 */
#include "engine/core/component_index.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

std::uint64_t ComponentIndex::AttachOrder(const Component& component) {
  return component.attachOrder_;
}

void ComponentIndex::Add(Component& component) {
  if (component.index_) return;
  std::type_index type(typeid(component));
  auto it = byType_.find(type);
  Bucket* bucket;
  if (it == byType_.end()) {
    // Buckets are held by pointer because components, the type map and the queries keep their
    // addresses while buckets_ grows.
    buckets_.push_back(std::make_unique<Bucket>(Bucket{type, {}, {}}));
    bucket = buckets_.back().get();
    byType_.emplace(type, bucket);
  } else {
    bucket = it->second;
  }
  // A new bucket, or one that was empty when a query was first made, gets its missing verdicts
  // here, with this component as the sample.
  Decide(*bucket, component);
  component.index_ = this;
  component.indexBucket_ = bucket;
  component.indexSlot_ = bucket->items.size();
  component.attachOrder_ = nextAttach_++;
  bucket->items.push_back(&component);
  ++size_;
  AddToHookLists(component);
}

void ComponentIndex::Remove(Component& component) {
  if (component.index_ != this) return;
  auto* bucket = static_cast<Bucket*>(component.indexBucket_);
  std::size_t slot = component.indexSlot_;
  Component* last = bucket->items.back();
  // The last item fills the gap and learns its new slot, so removal takes constant time but does
  // not keep the bucket's order. If the component is itself the last one, it is written over
  // itself and then popped.
  bucket->items[slot] = last;
  last->indexSlot_ = slot;
  bucket->items.pop_back();
  RemoveFromHookLists(component);
  component.index_ = nullptr;
  component.indexBucket_ = nullptr;
  --size_;
}

void ComponentIndex::Decide(Bucket& bucket, const Component& sample) {
  // Queries are numbered in order of creation, so a bucket older than a query has a shorter list;
  // the added zeros mean untested.
  if (bucket.verdicts.size() < queries_.size()) bucket.verdicts.resize(queries_.size(), 0);
  for (std::size_t q = 0; q < queries_.size(); ++q) {
    if (bucket.verdicts[q] != 0) continue;
    bool is = queries_[q]->matches(sample);
    bucket.verdicts[q] = is ? 1 : -1;
    if (is) queries_[q]->buckets.push_back(&bucket);
  }
}

const std::vector<ComponentIndex::Bucket*>& ComponentIndex::Query(
    std::type_index type, bool (*matches)(const Component&)) {
  auto it = queryByType_.find(type);
  if (it != queryByType_.end()) return it->second->buckets;
  int id = static_cast<int>(queries_.size());
  queries_.push_back(std::make_unique<QueryEntry>(QueryEntry{id, matches, {}}));
  QueryEntry* query = queries_.back().get();
  queryByType_.emplace(type, query);
  // Buckets with no component left are decided when one arrives.
  for (auto& bucket : buckets_)
    if (!bucket->items.empty()) Decide(*bucket, *bucket->items.front());
  return query->buckets;
}

// ---------------------------------------------------------------- hook lists

ComponentIndex::FrameKey ComponentIndex::FrameKeyOf(const Component& component) {
  const GameObject& owner = component.Owner();
  // Arrays compare from left to right, so attach order matters only between components of the same
  // object.
  return {owner.GetScene().CreationOrder(), owner.SceneOrder(), component.attachOrder_};
}

void ComponentIndex::AddToHookLists(Component& component) {
  if (component.frameHooks_ == 0) return;
  FrameKey key = FrameKeyOf(component);
  for (int h = 0; h < kFrameHookCount; ++h) {
    if (!(component.frameHooks_ & FrameHookBit(static_cast<FrameHook>(h)))) continue;
    HookEntries& list = hooks_[static_cast<std::size_t>(h)];
    // A component lands at the end of the order unless its object is older
    // than the last one listed (a component added to an earlier object).
    if (list.items.size() > list.holes && !(list.lastKey < key)) list.sorted = false;
    // Removals do not lower this key, so it may lie above every remaining item. That can cause a
    // sort that was not needed but does not hide one that was.
    if (list.lastKey < key) list.lastKey = key;
    component.hookSlots_[h] = static_cast<std::uint32_t>(list.items.size());
    list.items.push_back(&component);
  }
}

void ComponentIndex::RemoveFromHookLists(Component& component) {
  for (int h = 0; h < kFrameHookCount; ++h) {
    if (!(component.frameHooks_ & FrameHookBit(static_cast<FrameHook>(h)))) continue;
    HookEntries& list = hooks_[static_cast<std::size_t>(h)];
    // Erasing here would shift the items under a running walk and make the stored slots wrong, so
    // the place is only emptied.
    list.items[component.hookSlots_[h]] = nullptr;
    ++list.holes;
  }
}

void ComponentIndex::FrameOrderChanged() {
  for (HookEntries& list : hooks_) list.sorted = false;
}

void ComponentIndex::Tidy(HookEntries& list, FrameHook hook) {
  if (list.holes > 0) {
    std::erase(list.items, nullptr);
    list.holes = 0;
  }
  if (!list.sorted) {
    // Keys are unique (every component has its own attach order).
    std::sort(list.items.begin(), list.items.end(), [](const Component* a, const Component* b) {
      return FrameKeyOf(*a) < FrameKeyOf(*b);
    });
    list.lastKey = list.items.empty() ? FrameKey{} : FrameKeyOf(*list.items.back());
    list.sorted = true;
  }
  // Erasing holes and sorting both move items, so each slot is written again; RemoveFromHookLists
  // would otherwise clear another component's entry.
  auto h = static_cast<std::size_t>(hook);
  for (std::size_t i = 0; i < list.items.size(); ++i)
    list.items[i]->hookSlots_[h] = static_cast<std::uint32_t>(i);
}

const std::vector<Component*>& ComponentIndex::HookList(FrameHook hook) {
  HookEntries& list = hooks_[static_cast<std::size_t>(hook)];
  if (list.holes > 0 || !list.sorted) Tidy(list, hook);
  return list.items;
}

std::size_t ComponentIndex::HookCount(FrameHook hook) const {
  const HookEntries& list = hooks_[static_cast<std::size_t>(hook)];
  return list.items.size() - list.holes;
}

}  // namespace engine
