#pragma once
#include <string>
#include <vector>

namespace engine {

// One problem found in authored content: which file, where in it, and what
// was expected. Loaders return all of them, not the first.
struct AssetError {
  std::string file;      // relative to the assets folder, "data/settings.json"
  std::string jsonPath;  // "levels[2].health"; "" for the whole file
  std::string message;   // "expected a number, got a string"
  std::string ToString() const;
};

using AssetErrors = std::vector<AssetError>;

}  // namespace engine
