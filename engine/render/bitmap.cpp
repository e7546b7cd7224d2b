/*
 * Reads and writes single RGBA8 pixels with bounds checks, and moves whole pictures to and from
 * image files through stb, logging a failure.
 */
#include "engine/render/bitmap.h"

#include <algorithm>
#include <filesystem>

#include <stb_image.h>
#include <stb_image_write.h>

namespace engine {

glm::vec4 Bitmap::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return glm::vec4(0.0f);
  // The casts come before the multiplication so a large picture cannot overflow int. With width
  // 10, (3, 2) is pixel 23, byte 92.
  const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
  return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Bitmap::Set(int x, int y, glm::vec4 color) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
  // Adding 0.5 rounds to nearest: 0.5 is stored as 128, where truncation would give 127.
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(std::clamp(color[i], 0.0f, 1.0f) * 255.0f + 0.5f);
}

bool SavePng(const Bitmap& image, const std::string& path, Log& log) {
  if (image.Empty() || image.pixels.size() < size_t(image.width) * size_t(image.height) * 4) {
    log.Errorf("render: cannot write {}: the image is empty", path);
    return false;
  }
  // The error is not checked: without the folder, the write below fails and logs.
  std::error_code error;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, error);
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(),
                      image.width * 4)) {
    log.Errorf("render: cannot write PNG {}", path);
    return false;
  }
  return true;
}

std::optional<Bitmap> LoadBitmapFile(const std::string& path, Log& log) {
  int w = 0, h = 0, channels = 0;
  // The 4 makes stb expand the pixels to RGBA, which the copy's size relies on.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (data == nullptr) {
    log.Errorf("render: cannot read image {}: {}", path, stbi_failure_reason());
    return std::nullopt;
  }
  Bitmap image;
  image.width = w;
  image.height = h;
  image.pixels.assign(data, data + size_t(w) * size_t(h) * 4);
  stbi_image_free(data);
  return image;
}

}  // namespace engine
