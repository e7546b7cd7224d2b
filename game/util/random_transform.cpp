/*
 * Exposes a list of poses as data and applies one of them to the object at creation.
 */
#include "game/util/random_transform.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace game {

void TransformData::Fields(engine::FieldVisitor& v) {
  v("position", position);
  v("rotation", rotation);
  v("scale", scale);
}

void RandomTransform::Fields(engine::FieldVisitor& v) {
  v("transforms", transforms);
}

void RandomTransform::OnCreate() {
  if (transforms.empty()) return;
  const int index = GetEngine().GetRandom().Range(0, static_cast<int>(transforms.size()));
  const TransformData& pick = transforms[static_cast<std::size_t>(index)];
  engine::Transform& t = GetTransform();
  // All three parts are overwritten, so an entry is a full pose relative to the parent, not an
  // offset added to the current one.
  t.SetLocalPosition(pick.position);
  t.SetLocalEuler(pick.rotation);
  t.SetLocalScale(pick.scale);
}

}  // namespace game
