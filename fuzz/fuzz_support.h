#pragma once
// What the fuzz targets share: a scratch folder of their own, a copy of the
// shipped content to mutate one file of, and writing an input to a file.
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fuzz {

namespace fs = std::filesystem;

// The scratch folders of fuzz runs that have ended: libFuzzer leaves with
// _Exit at the end of a timed run, so their exit handlers never removed them.
inline void RemoveEndedRunsFolders() {
  std::error_code ec;
  const std::string prefix = "chompion-fuzz-";
  for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const long pid = std::strtol(digits.c_str(), nullptr, 10);
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      fs::remove_all(e.path(), ec);
  }
}

// A fresh folder for this process, removed at exit.
inline const fs::path& ScratchDir() {
  static const fs::path dir = [] {
    RemoveEndedRunsFolders();
    fs::path base = fs::temp_directory_path() / ("chompion-fuzz-" + std::to_string(getpid()));
    fs::remove_all(base);
    fs::create_directories(base);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(ScratchDir(), ec);
    });
    return base;
  }();
  return dir;
}

// The shipped content folder (the build knows the repository).
inline fs::path ShippedAssets() {
  if (const char* env = std::getenv("CHOMPION_ASSETS"); env && *env) return env;
  return fs::path(CHOMPION_SOURCE_DIR) / "assets";
}

// A copy of the shipped content inside the scratch folder, made once.
inline const fs::path& AssetsCopy() {
  static const fs::path dir = [] {
    fs::path copy = ScratchDir() / "assets";
    fs::copy(ShippedAssets(), copy, fs::copy_options::recursive);
    return copy;
  }();
  return dir;
}

// Files under `folder` of the copy with the extension, relative to the copy, sorted.
inline std::vector<std::string> FilesIn(const std::string& folder, const std::string& ext) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(AssetsCopy() / folder)) {
    if (e.is_regular_file() && e.path().extension() == ext)
      out.push_back(fs::relative(e.path(), AssetsCopy()).generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

inline void WriteFile(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace fuzz
