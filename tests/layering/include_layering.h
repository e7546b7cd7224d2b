#pragma once

// The include-layering check: every `#include "..."` of ours must name a header
// of the including file's own target or of a target it links (transitively
// through PUBLIC links). The allowed graph comes from CMake: the configure step
// writes each target's folder, sources and links to a file (see
// cmake/include_graph.cmake), which this check reads.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace layering {

struct Target {
  std::string name;
  std::string type;           // CMake's TYPE: STATIC_LIBRARY, EXECUTABLE, INTERFACE_LIBRARY, ...
  std::filesystem::path dir;  // the folder whose CMakeLists.txt defines it
  std::vector<std::string> links;      // what its own code links, any visibility
  std::vector<std::string> interface;  // what it passes on to whoever links it
};

// The targets of one build and the files they compile.
class TargetGraph {
 public:
  // Reads the file the configure step writes. Throws std::runtime_error naming
  // the file and line of anything it cannot read.
  static TargetGraph Load(const std::filesystem::path& file);

  const Target* Find(const std::string& name) const;

  // The targets whose headers `name`'s code may include: itself, each target it
  // links, and what those pass on, transitively.
  const std::set<std::string>& Allowed(const std::string& name) const;

  // The targets a file belongs to: the targets compiling it (a source), else the
  // targets of its folder or the nearest folder above it that has one, libraries
  // first (a folder's headers are its library's). Empty when none.
  std::vector<const Target*> OwnersOf(const std::filesystem::path& file) const;

 private:
  std::map<std::string, Target> targets_;
  std::map<std::filesystem::path, std::vector<std::string>> sources_;
  mutable std::map<std::string, std::set<std::string>> allowed_;
};

struct Violation {
  std::filesystem::path file;  // relative to the root
  int line = 0;
  std::string include;  // the text between the quotes
  std::string reason;

  bool operator==(const Violation&) const = default;
};

struct CheckOptions {
  std::filesystem::path root;         // the include root (the repository)
  std::vector<std::string> folders;   // folders under root to check: "engine", "game", ...
  std::vector<std::string> excluded;  // folders under root to skip (relative paths)
};

struct CheckResult {
  int filesChecked = 0;
  std::vector<Violation> violations;  // in file, then line order
};

CheckResult CheckIncludes(const TargetGraph& graph, const CheckOptions& options);

// "file:line: #include "x": reason", the way compilers report.
std::string Describe(const Violation& violation);

}  // namespace layering
