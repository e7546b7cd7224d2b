// include_layering --graph FILE --root DIR [--exclude FOLDER]... FOLDER...
// Checks every quoted include under the given folders against the targets'
// links; prints each one a target's links do not allow and exits 1 if any.

#include <cstdio>
#include <exception>
#include <string>

#include "tests/layering/include_layering.h"

namespace fs = std::filesystem;

// Exit codes keep the outcomes apart: 0 when no include is reported, 1 when some are, 2 when the
// check could not run because of bad arguments or an exception.
int main(int argc, char** argv) {
  fs::path graphFile;
  layering::CheckOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option given last has no value, so it falls through to the error branch instead of
    // reading past the arguments.
    bool hasValue = i + 1 < argc;
    if (arg == "--graph" && hasValue) {
      graphFile = argv[++i];
    } else if (arg == "--root" && hasValue) {
      // Made absolute and normalised because the checker compares paths by their spelling; "--root
      // ." would otherwise not match absolute folders in the graph.
      options.root = fs::absolute(argv[++i]).lexically_normal();
    } else if (arg == "--exclude" && hasValue) {
      options.excluded.push_back(argv[++i]);
    } else if (!arg.starts_with("--")) {
      options.folders.push_back(arg);
    } else {
      std::fprintf(stderr, "layering: unknown or incomplete option %s\n", arg.c_str());
      return 2;
    }
  }
  if (graphFile.empty() || options.root.empty() || options.folders.empty()) {
    std::fprintf(stderr,
                 "usage: include_layering --graph FILE --root DIR [--exclude FOLDER]... "
                 "FOLDER...\n");
    return 2;
  }
  // Load throws on a graph it cannot read, and the throwing filesystem calls land here too, so
  // such failures do not look like violations.
  try {
    layering::TargetGraph graph = layering::TargetGraph::Load(graphFile);
    layering::CheckResult result = layering::CheckIncludes(graph, options);
    for (const layering::Violation& violation : result.violations) {
      std::printf("%s\n", layering::Describe(violation).c_str());
    }
    std::printf("layering: %d files checked, %zu includes not allowed by their target's links\n",
                result.filesChecked, result.violations.size());
    return result.violations.empty() ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
}
