#pragma once
// PhysicsDef: how the physics world is set up - gravity, solver iterations,
// the named layers and which pairs of layers pass through each other. The
// game's copy is the asset "physics" (assets/physics.json):
//
//   { "gravity": [0, -9.81, 0], "solverIterations": 10,
//     "layers": ["Default", "Ground", "Player", ...],      // index = layer number
//     "ignoreCollisions": [["Coins", "Ground"], ...] }     // every other pair collides
//
// Bad entries (a first layer other than "Default", more than 32 layers, a
// repeated or empty name, a pair naming an unknown layer or not of two names)
// are reported with their JSON path and left out; the rest still applies.
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/fields.h"

namespace engine {

class Assets;
struct AssetValidation;

struct PhysicsDef {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  int solverIterations = 10;
  std::vector<std::string> layers{"Default"};
  std::vector<std::vector<std::string>> ignoreCollisions;

  void Fields(FieldVisitor& v) {
    v("gravity", gravity);
    v("solverIterations", solverIterations);
    v("layers", layers);
    v("ignoreCollisions", ignoreCollisions);
  }
  void Validate(AssetValidation& validation) const;

  struct Problem {
    std::string jsonPath;
    std::string message;
  };
  std::vector<Problem> Problems() const;
  // A copy with every bad entry left out (what the world uses).
  PhysicsDef Sanitised() const;
};

// Loads the asset (default "physics"); errors are logged with the file and
// JSON path. A missing or unreadable file gives the built-in defaults (only
// the "Default" layer) and an error.
PhysicsDef LoadPhysicsDef(Assets& assets, std::string_view path = "physics");

// Lets --check-assets report the physics asset's problems.
void RegisterPhysicsAssets(Assets& assets, std::string path = "physics");

}  // namespace engine
