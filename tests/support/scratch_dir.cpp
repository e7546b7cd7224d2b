/*
 * Creates a uniquely named folder on construction and deletes its tree on destruction, and locates
 * the repository from an environment variable or a compiled-in path.
 */
#include "tests/support/scratch_dir.h"

#include <stdlib.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace test_support {

namespace fs = std::filesystem;

ScratchDir::ScratchDir(std::string_view label) {
  // mkdtemp makes the folder atomically with a name nobody else holds.
  std::string pattern =
      (fs::temp_directory_path() / ("chompion-" + std::string(label) + "-XXXXXX")).string();
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data()))
    throw std::runtime_error("cannot make a scratch folder " + pattern);
  path_ = buffer.data();
}

ScratchDir::~ScratchDir() {
  // With an error_code, a failed removal doesn't throw out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

fs::path RepoRoot() {
  if (const char* root = std::getenv("CHOMPION_ROOT"); root && *root) return root;
  return CHOMPION_TEST_SOURCE_DIR;
}

}  // namespace test_support
