#pragma once
// ScratchDir: a folder of its own for one test, made fresh under the system's
// temporary folder with a name no other run (or parallel test) can have, and
// removed with everything in it when the ScratchDir goes. Never a fixed name:
// two runs of the suite at once must not share or delete each other's files.
//
//   test_support::ScratchDir dir("save");
//   app.dataDir = dir.Path();
#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

class ScratchDir {
 public:
  // `label` goes into the folder's name, to tell runs apart in a listing.
  explicit ScratchDir(std::string_view label = "test");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string String() const { return path_.string(); }
  std::filesystem::path operator/(const std::filesystem::path& relative) const {
    return path_ / relative;
  }

 private:
  std::filesystem::path path_;
};

// The repository (CHOMPION_ROOT when the test runner sets it).
std::filesystem::path RepoRoot();

}  // namespace test_support
