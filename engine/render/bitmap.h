#pragma once
// An RGBA8 picture in memory (top row first), with PNG reading and writing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/base/log.h"

namespace engine {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes

  bool Empty() const { return width <= 0 || height <= 0; }
  // Colour at (x, y) as 0..1 floats; (0, 0) is the top-left pixel.
  glm::vec4 At(int x, int y) const;
  void Set(int x, int y, glm::vec4 color);
};

// Writes a PNG; false (with a "render: ..." error) if the file cannot be written.
bool SavePng(const Bitmap& image, const std::string& path, Log& log);
// Reads a PNG (or JPEG, BMP, TGA) as RGBA8; nothing (with an error) on failure.
std::optional<Bitmap> LoadBitmapFile(const std::string& path, Log& log);

}  // namespace engine
