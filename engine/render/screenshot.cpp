/*
 * Copies the lower-left size.x by size.y pixels of the framebuffer bound for reading into an
 * Image, and hands that image to SavePng when a file is wanted.
 */
#include "engine/render/screenshot.h"

#include <algorithm>
#include <cstring>

#include "engine/render/gl_api.h"

#include "engine/core/log.h"

namespace engine {

Image ReadFramebuffer(glm::ivec2 size) {
  if (size.x <= 0 || size.y <= 0) return Image{};
  Image image(size.x, size.y, 4);
  // Rows are packed without padding, matching the size.x * 4 byte stride used below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  // GL rows run bottom to top.
  const std::size_t row = static_cast<std::size_t>(size.x) * 4;
  std::vector<std::uint8_t> tmp(row);
  // Swaps rows from both ends inwards: with height 5, rows 0 and 4 then 1 and 3 trade places, and
  // row 2 stays.
  for (int y = 0; y < size.y / 2; ++y) {
    std::uint8_t* a = image.pixels.data() + static_cast<std::size_t>(y) * row;
    std::uint8_t* b = image.pixels.data() + static_cast<std::size_t>(size.y - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return image;
}

bool SaveScreenshot(const std::filesystem::path& path, glm::ivec2 size, std::string* error) {
  std::string problem;
  const bool ok = SavePng(ReadFramebuffer(size), path, &problem);
  if (!ok) {
    log::Error("screenshot: " + problem);
    if (error != nullptr) *error = problem;
  }
  return ok;
}

}  // namespace engine
