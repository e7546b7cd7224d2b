/*
 * Checks physics settings and turns them into a form the world can use. Problems lists each fault
 * with its JSON path, and Validate passes that list to the asset system. Sanitised repairs a copy
 * by similar rules, and LoadPhysicsDef returns that copy, or the defaults when loading fails.
 */
#include "engine/physics/physics_def.h"

#include <set>

#include <fmt/format.h>

#include "engine/assets/assets.h"

namespace engine {

namespace {

constexpr int kMaxLayers = 32;

}  // namespace

std::vector<PhysicsDef::Problem> PhysicsDef::Problems() const {
  std::vector<Problem> out;
  if (layers.empty() || layers[0] != "Default")
    out.push_back({"layers[0]", "the first layer must be \"Default\""});
  if (static_cast<int>(layers.size()) > kMaxLayers)
    out.push_back({"layers", fmt::format("{} layers given; at most {} can exist", layers.size(),
                                         kMaxLayers)});
  // Collects the known names as it goes, so the layers must be walked before the ignore pairs are
  // checked. A name beyond the 32nd slot is not added and counts as unknown there.
  std::set<std::string> seen{"Default"};
  for (std::size_t i = 1; i < layers.size() && i < kMaxLayers; ++i) {
    const std::string& name = layers[i];
    if (name.empty()) continue;  // an unused slot
    if (!seen.insert(name).second)
      out.push_back(
          {fmt::format("layers[{}]", i), fmt::format("layer \"{}\" is named twice", name)});
  }
  for (std::size_t i = 0; i < ignoreCollisions.size(); ++i) {
    const auto& pair = ignoreCollisions[i];
    std::string at = fmt::format("ignoreCollisions[{}]", i);
    if (pair.size() != 2) {
      out.push_back({at, fmt::format("expected two layer names, got {}", pair.size())});
      continue;
    }
    for (std::size_t k = 0; k < 2; ++k)
      if (!seen.count(pair[k]))
        out.push_back({fmt::format("{}[{}]", at, k), fmt::format("unknown layer \"{}\"", pair[k])});
  }
  if (solverIterations < 1) out.push_back({"solverIterations", "must be at least 1"});
  return out;
}

PhysicsDef PhysicsDef::Sanitised() const {
  PhysicsDef out = *this;
  // Slot 0 is always "Default"; a repeated name leaves its slot unnamed so the
  // numbers of the layers after it stay as authored.
  out.layers.assign(1, "Default");
  std::set<std::string> seen{"Default"};
  // For "Default", "Coins", "Coins", "Ground" the result is "Default", "Coins", "", "Ground", and
  // Ground keeps number 3.
  for (std::size_t i = 1; i < layers.size() && i < kMaxLayers; ++i)
    out.layers.push_back(layers[i].empty() || seen.insert(layers[i]).second ? layers[i] : "");
  out.ignoreCollisions.clear();
  // Tested against the names that were kept, so a pair naming a replaced first layer is dropped
  // too.
  for (const auto& pair : ignoreCollisions)
    if (pair.size() == 2 && seen.count(pair[0]) && seen.count(pair[1]))
      out.ignoreCollisions.push_back(pair);
  if (out.solverIterations < 1) out.solverIterations = 10;
  return out;
}

void PhysicsDef::Validate(AssetValidation& validation) const {
  for (const auto& p : Problems()) validation.Error(p.jsonPath, p.message);
}

PhysicsDef LoadPhysicsDef(Assets& assets, std::string_view path) {
  const PhysicsDef* def = assets.Load<PhysicsDef>(path);  // logs its errors once
  if (!def) {
    assets.GetLog().Errorf("physics: cannot read \"{}\"; only the \"Default\" layer exists",
                           Assets::Normalise(path));
    return PhysicsDef{};
  }
  return def->Sanitised();
}

void RegisterPhysicsAssets(Assets& assets, std::string path) {
  // The path is captured by value, so the check does not depend on this call's parameter.
  assets.AddCheck([path](Assets& a, AssetErrors& errors) {
    if (!a.Load<PhysicsDef>(path, errors))
      errors.push_back({Assets::Normalise(path), "", "missing physics settings"});
  });
}

}  // namespace engine
