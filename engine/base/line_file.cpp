/*
 * Opens its file at the first Append and keeps it open for later lines; an empty path, or one
 * failed open, turns every later Append into a no-op.
 */
#include "engine/base/line_file.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace engine {

LineFile::LineFile(std::string path, std::string module, std::string what, Log& log)
    : path_(std::move(path)), module_(std::move(module)), what_(std::move(what)), log_(log) {}

std::string LineFile::PathIn(const std::string& dir, std::string_view name) {
  if (dir.empty()) return "";
  return (std::filesystem::path(dir) / std::string(name)).string();
}

void LineFile::Append(std::string_view line) {
  if (path_.empty() || failed_) return;
  if (!file_.is_open()) {
    std::error_code ec;
    // The error code is ignored: a path without a folder needs none, and if a needed folder is
    // absent, the open below fails and reports it.
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    file_.open(path_, std::ios::out | std::ios::app | std::ios::binary);
    if (!file_) {
      failed_ = true;
      log_.Errorf("{}: cannot write {} to {}; they stay in memory", module_, what_, path_);
      return;
    }
  }
  file_ << line << '\n';
  file_.flush();
}

}  // namespace engine
