#pragma once
// 8-bit images in memory: texture sources, procedural track textures, screenshots.
// Rows run top to bottom; channels is 4 (RGBA) or 1 (a single channel such as a font
// atlas's coverage, sampled as white with that alpha). Colours are sRGB in [0, 1].
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct Image {
  int width = 0;
  int height = 0;
  int channels = 4;
  std::vector<std::uint8_t> pixels;  // width * height * channels bytes

  Image() = default;
  Image(int w, int h, int c = 4);
  bool Empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
  // Reads a single-channel image as (255, 255, 255, value).
  glm::u8vec4 Pixel(int x, int y) const;
  void SetPixel(int x, int y, glm::u8vec4 rgba);
};

glm::u8vec4 ToBytes(const glm::vec4& color);

// size x size pixels of cells x cells squares, colour a in the top-left one.
Image MakeCheckerImage(int size, int cells, const glm::vec4& a, const glm::vec4& b);
// size x size pixels of `stripes` pairs of bands (vertical bands when vertical, else
// horizontal); tiles seamlessly.
Image MakeStripeImage(int size, int stripes, const glm::vec4& a, const glm::vec4& b, bool vertical = true);
// Tileable value noise blended between a and b; frequency = noise features across the image.
Image MakeNoiseImage(int size, int frequency, std::uint32_t seed, const glm::vec4& a, const glm::vec4& b);
// Soft black disc fading to transparent at the edge: a blob shadow under a vehicle.
Image MakeBlobShadowImage(int size, float opacity = 0.6f);

// Decodes a PNG, JPEG, TGA or BMP file to RGBA. nullopt and *error on failure.
std::optional<Image> LoadImageFile(const std::filesystem::path& path, std::string* error = nullptr);
// Writes the image as PNG. False and *error on failure.
bool SavePng(const Image& image, const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace engine
