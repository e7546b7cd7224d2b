/*
 * Reads a build's targets and their links from a tab-separated file, then reports the quoted
 * includes those links do not cover. CheckIncludes gathers and sorts the source files and hands
 * each to a Checker, which finds the owning targets, extracts the includes and judges them one by
 * one. Judging resolves an include to a file on disk, asks the graph who owns that file, and
 * compares those owners with the targets allowed to the including side. Paths are compared by
 * spelling alone, so the root has to be written the way the graph file writes its folders.
 */
#include "tests/layering/include_layering.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace layering {
namespace fs = std::filesystem;

namespace {

// An empty field between two tabs is kept, but one after a trailing tab is dropped: "link\ta\t"
// gives two fields, so Load's size check rejects it. A non-empty line gives at least one field.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

bool IsLibrary(const Target& target) {
  return target.type != "EXECUTABLE";
}

bool IsCheckedFile(const fs::path& file) {
  static const std::set<std::string> kExtensions = {".h", ".hpp", ".cpp", ".cc", ".inl"};
  return kExtensions.contains(file.extension().string());
}

// True when `path` is `folder` or lies below it.
bool IsUnder(const fs::path& path, const fs::path& folder) {
  // The comparison goes by whole path elements, so "engine/core" is under "engine" but
  // "engine2/core" is not. A path leading out of the root starts with ".." and so matches no
  // ordinary folder name.
  auto [folderEnd, pathAt] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return folderEnd == folder.end();
}

std::string Names(const std::vector<const Target*>& targets) {
  std::string names;
  for (const Target* target : targets) names += (names.empty() ? "" : ", ") + target->name;
  return names;
}

}  // namespace

// Works in two passes: targets are stored while reading, and the other records wait until every
// target is known, so a link may come before the target it names.
TargetGraph TargetGraph::Load(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("layering: cannot read the target graph " + file.string());
  TargetGraph graph;
  std::string line;
  int number = 0;
  // Captures the line number by reference, so each failure names whatever line is current when it
  // is thrown.
  auto fail = [&](const std::string& why) {
    throw std::runtime_error("layering: " + file.string() + ":" + std::to_string(number) + ": " +
                             why);
  };
  std::vector<std::pair<int, std::vector<std::string>>> edges;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty()) continue;
    std::vector<std::string> fields = SplitTabs(line);
    const std::string& kind = fields[0];
    if (kind == "target" && fields.size() == 4) {
      Target target{fields[1], fields[2], fs::path(fields[3]).lexically_normal(), {}, {}};
      if (!graph.targets_.emplace(target.name, target).second) fail("target listed twice");
    } else if ((kind == "link" || kind == "interface" || kind == "source") && fields.size() == 3) {
      edges.emplace_back(number, fields);
    } else {
      fail("unknown record \"" + line + "\"");
    }
  }
  for (auto& [at, fields] : edges) {
    // Puts back the line the record came from, since the reading loop has left the counter at the
    // last line.
    number = at;
    auto target = graph.targets_.find(fields[1]);
    if (target == graph.targets_.end()) fail("unknown target " + fields[1]);
    if (fields[0] == "source") {
      graph.sources_[fs::path(fields[2]).lexically_normal()].push_back(fields[1]);
      continue;
    }
    // Once this has passed, every name in a target's two lists can be found in the graph, which
    // Allowed relies on.
    if (!graph.targets_.contains(fields[2])) fail("unknown target " + fields[2]);
    auto& list = fields[0] == "link" ? target->second.links : target->second.interface;
    list.push_back(fields[2]);
  }
  if (graph.targets_.empty()) fail("no targets");
  return graph;
}

const Target* TargetGraph::Find(const std::string& name) const {
  auto found = targets_.find(name);
  return found == targets_.end() ? nullptr : &found->second;
}

// The result is computed once per name and cached. Map nodes do not move, so a returned reference
// stays valid while later calls add more entries.
const std::set<std::string>& TargetGraph::Allowed(const std::string& name) const {
  if (auto cached = allowed_.find(name); cached != allowed_.end()) return cached->second;
  std::set<std::string> allowed = {name};
  // The walk starts from the target's own links but follows only the interface lists after that.
  // If A links B, and B links C privately and passes on D, the result is A, B and D.
  std::vector<std::string> pending = Find(name) ? Find(name)->links : std::vector<std::string>{};
  while (!pending.empty()) {
    std::string next = pending.back();
    pending.pop_back();
    // A target already in the set is not expanded again, which also ends the walk when links form
    // a cycle.
    if (!allowed.insert(next).second) continue;
    const Target* target = Find(next);
    pending.insert(pending.end(), target->interface.begin(), target->interface.end());
  }
  return allowed_[name] = std::move(allowed);
}

// The pointers refer into the graph's own map, so the graph must outlive them.
std::vector<const Target*> TargetGraph::OwnersOf(const fs::path& file) const {
  std::vector<const Target*> owners;
  fs::path normal = file.lexically_normal();
  if (auto compiled = sources_.find(normal); compiled != sources_.end()) {
    for (const std::string& name : compiled->second) owners.push_back(Find(name));
    return owners;
  }
  // Climbs one folder at a time and stops at the first that defines a target, so a nested target's
  // folder wins over the ones above it.
  for (fs::path dir = normal.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    for (const auto& [name, target] : targets_) {
      if (target.dir == dir) owners.push_back(&target);
    }
    if (!owners.empty()) break;
    // The parent of a root folder is that same root, so without this stop an absolute path with no
    // owner would loop forever.
    if (dir == dir.root_path()) break;
  }
  // With a library and an executable in one folder, only the library is kept; a folder with
  // executables alone keeps them.
  if (std::any_of(owners.begin(), owners.end(), [](const Target* t) { return IsLibrary(*t); })) {
    std::erase_if(owners, [](const Target* t) { return !IsLibrary(*t); });
  }
  return owners;
}

namespace {

// Holds references to the caller's graph and options, so both must outlive it; the result builds
// up over the CheckFile calls.
struct Checker {
  const TargetGraph& graph;
  const CheckOptions& options;
  CheckResult result;

  bool IsOurs(const fs::path& absolute) const {
    fs::path relative = absolute.lexically_relative(options.root);
    return std::any_of(options.folders.begin(), options.folders.end(),
                       [&](const std::string& folder) { return IsUnder(relative, folder); });
  }

  bool IsExcluded(const fs::path& relative) const {
    return std::any_of(options.excluded.begin(), options.excluded.end(),
                       [&](const std::string& folder) { return IsUnder(relative, folder); });
  }

  // Where the compiler finds a quoted include: beside the including file, then
  // under the include root. Empty when neither has it.
  fs::path Resolve(const fs::path& from, const std::string& include) const {
    for (const fs::path& base : {from.parent_path(), options.root}) {
      // Normalising removes any "..", so the path can match the normalised keys and folders in the
      // graph.
      fs::path candidate = (base / include).lexically_normal();
      if (fs::is_regular_file(candidate)) return candidate;
    }
    return {};
  }

  // Why `file` may not include `include`, or empty when it may. A header the
  // file asks for with __has_include may be missing; once there, it is checked.
  std::string Judge(const fs::path& file, const std::vector<const Target*>& owners,
                    const std::string& include, const std::set<std::string>& optional) const {
    fs::path included = Resolve(file, include);
    if (included.empty()) {
      // A missing include is reported only if its path from the root falls in a checked folder;
      // others, such as third-party headers, are left to the compiler.
      bool looksOurs = IsOurs((options.root / include).lexically_normal());
      return looksOurs && !optional.contains(include) ? "no such file" : "";
    }
    if (!IsOurs(included)) return "";
    std::vector<const Target*> includedOwners = graph.OwnersOf(included);
    if (includedOwners.empty()) return "the header belongs to no target";
    // Every owner of the including file must pass, because each one compiles it with its own
    // links. For the header, one reachable owner is enough, and targets defined in the same folder
    // count as reachable.
    for (const Target* owner : owners) {
      const std::set<std::string>& allowed = graph.Allowed(owner->name);
      bool linked = std::any_of(includedOwners.begin(), includedOwners.end(), [&](const Target* t) {
        return allowed.contains(t->name) || t->dir == owner->dir;
      });
      if (!linked) {
        return "a header of " + Names(includedOwners) + ", which " + owner->name + " does not link";
      }
    }
    return "";
  }

  void CheckFile(const fs::path& file) {
    fs::path relative = file.lexically_relative(options.root);
    std::vector<const Target*> owners = graph.OwnersOf(file);
    ++result.filesChecked;
    std::ifstream in(file);
    std::vector<std::string> lines;
    std::set<std::string> optional;
    // The raw string needs the "re" delimiter because the pattern itself contains a parenthesis
    // followed by a quote, which would end a plain one.
    static const std::regex kHasInclude(R"re(__has_include\s*\(\s*"([^"]+)"\s*\))re");
    // All lines are read before any include is judged, so a __has_include counts wherever it
    // stands in the file.
    for (std::string line; std::getline(in, line);) {
      std::smatch match;
      if (std::regex_search(line, match, kHasInclude)) optional.insert(match[1]);
      lines.push_back(std::move(line));
    }
    // Anchored to the start of the line, so an include behind "//" is not matched.
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    for (size_t i = 0; i < lines.size(); ++i) {
      int number = static_cast<int>(i) + 1;
      std::smatch match;
      if (!std::regex_search(lines[i], match, kInclude)) continue;
      std::string include = match[1];
      std::string reason =
          owners.empty() ? "the file belongs to no target" : Judge(file, owners, include, optional);
      if (!reason.empty()) result.violations.push_back({relative, number, include, reason});
    }
  }
};

}  // namespace

CheckResult CheckIncludes(const TargetGraph& graph, const CheckOptions& options) {
  Checker checker{graph, options, {}};
  std::vector<fs::path> files;
  for (const std::string& folder : options.folders) {
    fs::path top = options.root / folder;
    if (!fs::is_directory(top)) continue;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
         ++it) {
      fs::path relative = it->path().lexically_relative(options.root);
      if (it->is_directory() && checker.IsExcluded(relative)) {
        // Keeps the iterator from entering the folder, so nothing below it is visited.
        it.disable_recursion_pending();
      } else if (it->is_regular_file() && IsCheckedFile(it->path())) {
        files.push_back(it->path().lexically_normal());
      }
    }
  }
  // Directory iteration has no defined order; sorting makes the report the same on every run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) checker.CheckFile(file);
  return checker.result;
}

std::string Describe(const Violation& violation) {
  return violation.file.string() + ":" + std::to_string(violation.line) + ": #include \"" +
         violation.include + "\": " + violation.reason;
}

}  // namespace layering
