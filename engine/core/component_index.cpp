#include "engine/core/component_index.h"

#include "engine/core/component.h"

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
    buckets_.push_back(std::make_unique<Bucket>(Bucket{type, {}, {}}));
    bucket = buckets_.back().get();
    byType_.emplace(type, bucket);
  } else {
    bucket = it->second;
  }
  Decide(*bucket, component);
  component.index_ = this;
  component.indexBucket_ = bucket;
  component.indexSlot_ = bucket->items.size();
  component.attachOrder_ = nextAttach_++;
  bucket->items.push_back(&component);
  ++size_;
}

void ComponentIndex::Remove(Component& component) {
  if (component.index_ != this) return;
  auto* bucket = static_cast<Bucket*>(component.indexBucket_);
  std::size_t slot = component.indexSlot_;
  Component* last = bucket->items.back();
  bucket->items[slot] = last;
  last->indexSlot_ = slot;
  bucket->items.pop_back();
  component.index_ = nullptr;
  component.indexBucket_ = nullptr;
  --size_;
}

void ComponentIndex::Decide(Bucket& bucket, const Component& sample) {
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

}  // namespace engine
