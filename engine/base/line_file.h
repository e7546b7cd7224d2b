#pragma once
// LineFile: an append-only file of one record a line (JSON lines and the
// like). The file, and its folder, are made at the first line; every line is
// flushed at once, so a crash keeps each line already written. A file that
// cannot be opened is reported once, as "<module>: cannot write <what> to
// <path>; they stay in memory", and not tried again.
//
//   LineFile file(LineFile::PathIn(dataDir, "events.jsonl"), "analytics", "events", log);
//   file.Append(R"({"n": 1})");
#include <fstream>
#include <string>
#include <string_view>

#include "engine/base/log.h"

namespace engine {

class LineFile {
 public:
  // An empty `path` writes nothing.
  LineFile(std::string path, std::string module, std::string what, Log& log);

  // `name` in the folder `dir`; "" when there is no folder.
  static std::string PathIn(const std::string& dir, std::string_view name);

  const std::string& Path() const { return path_; }
  void Append(std::string_view line);

 private:
  std::string path_;
  std::string module_;
  std::string what_;
  Log& log_;
  std::ofstream file_;
  bool failed_ = false;
};

}  // namespace engine
