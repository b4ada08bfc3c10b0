/*
 * Fills and reads 8-bit pixel buffers, and moves them to and from files through stb. The four Make
 * functions first force their sizes into a workable range, then compute a float colour, turn it
 * into bytes with ToBytes and store it with SetPixel. Loading widens whatever the file holds to
 * four channels, while saving checks the buffer before stb reads it. Nothing is shared between
 * calls.
 */
#include "engine/render/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_perlin.h>

namespace engine {

// Negative sides count as zero for the buffer but stay in width and height, where Empty() catches
// them. The bytes start at zero, which is transparent black in RGBA.
Image::Image(int w, int h, int c)
    : width(w), height(h), channels(c),
      pixels(static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0)) *
             static_cast<std::size_t>(c)) {}

// Neither accessor checks its coordinates, so callers keep x and y inside the image. In an RGBA
// image 4 wide, pixel (2, 1) starts at byte (1 * 4 + 2) * 4 = 24.
glm::u8vec4 Image::Pixel(int x, int y) const {
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)) * static_cast<std::size_t>(channels);
  if (channels == 1) return {255, 255, 255, pixels[i]};
  if (channels == 3) return {pixels[i], pixels[i + 1], pixels[i + 2], 255};
  return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

void Image::SetPixel(int x, int y, glm::u8vec4 rgba) {
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)) * static_cast<std::size_t>(channels);
  if (channels == 1) {
    pixels[i] = rgba.a;
    return;
  }
  pixels[i] = rgba.r;
  pixels[i + 1] = rgba.g;
  pixels[i + 2] = rgba.b;
  if (channels == 4) pixels[i + 3] = rgba.a;
}

glm::u8vec4 ToBytes(const glm::vec4& color) {
  // The cast truncates, so adding 0.5 rounds to nearest: 0.5 becomes 128. Clamping first keeps 1.0
  // at 255.5, which still fits a byte as 255.
  const glm::vec4 c = glm::clamp(color, 0.0f, 1.0f) * 255.0f + 0.5f;
  return {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g), static_cast<std::uint8_t>(c.b),
          static_cast<std::uint8_t>(c.a)};
}

Image MakeCheckerImage(int size, int cells, const glm::vec4& a, const glm::vec4& b) {
  size = std::max(size, 1);
  // At most one cell per pixel. Integer division spreads uneven sizes: 10 pixels in 4 cells start
  // new cells at x = 3, 5 and 8.
  cells = std::clamp(cells, 1, size);
  Image img(size, size);
  const glm::u8vec4 ca = ToBytes(a), cb = ToBytes(b);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      img.SetPixel(x, y, ((x * cells / size) + (y * cells / size)) % 2 == 0 ? ca : cb);
  return img;
}

Image MakeStripeImage(int size, int stripes, const glm::vec4& a, const glm::vec4& b, bool vertical) {
  size = std::max(size, 1);
  // Each stripe is a pair of bands, hence the factor 2 below: size 8 with 2 stripes gives bands 2
  // pixels wide, a b a b, so the last b meets the first a when tiled.
  stripes = std::clamp(stripes, 1, size);
  Image img(size, size);
  const glm::u8vec4 ca = ToBytes(a), cb = ToBytes(b);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      img.SetPixel(x, y, ((vertical ? x : y) * stripes * 2 / size) % 2 == 0 ? ca : cb);
  return img;
}

Image MakeNoiseImage(int size, int frequency, std::uint32_t seed, const glm::vec4& a, const glm::vec4& b) {
  size = std::max(size, 1);
  frequency = std::clamp(frequency, 1, 256);
  Image img(size, size);
  const float scale = static_cast<float>(frequency) / static_cast<float>(size);
  // The seed picks a slice through the 3D noise as well as stb's own seed byte. Only its low 10
  // bits matter, so seeds 1 and 1025 give the same image.
  const float z = static_cast<float>(seed % 1024u) * 0.6180339f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Two octaves, each wrapping at the image edge so the texture tiles.
      float n = 0.0f, amp = 0.65f, total = 0.0f;
      for (int octave = 0; octave < 2; ++octave) {
        const int f = frequency << octave;
        // Position and wrap period must double together, or the edges stop matching. At size 256
        // and frequency 4, x * s would reach 4 and then 8 at the far edge, equal to f each time.
        const float s = scale * static_cast<float>(1 << octave);
        n += amp * stb_perlin_noise3_wrap_nonpow2(static_cast<float>(x) * s, static_cast<float>(y) * s, z, f, f,
                                                  256, static_cast<unsigned char>(seed & 0xffu));
        total += amp;
        amp *= 0.5f;
      }
      // Dividing by the summed amplitudes (0.975) brings the noise back to roughly -1 to 1 before
      // it is mapped to a blend factor.
      const float t = std::clamp(n / total * 0.5f + 0.5f, 0.0f, 1.0f);
      img.SetPixel(x, y, ToBytes(glm::mix(a, b, t)));
    }
  }
  return img;
}

Image MakeBlobShadowImage(int size, float opacity) {
  // With one pixel c would be 0 and the division by it below would fail.
  size = std::max(size, 2);
  Image img(size, size);
  const float c = static_cast<float>(size - 1) * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float d = glm::length(glm::vec2(static_cast<float>(x) - c, static_cast<float>(y) - c)) / c;
      // The corners lie further out than the radius, so d exceeds 1 there and the clamp keeps them
      // transparent.
      const float t = std::clamp(1.0f - d, 0.0f, 1.0f);
      img.SetPixel(x, y, ToBytes({0, 0, 0, opacity * t * t * (3.0f - 2.0f * t)}));
    }
  }
  return img;
}

std::optional<Image> LoadImageFile(const std::filesystem::path& path, std::string* error) {
  int w = 0, h = 0, n = 0;
  // Asking for 4 channels makes stb convert, so the buffer is w * h * 4 bytes whatever n reports
  // about the file.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (data == nullptr) {
    if (error != nullptr) *error = "cannot read image " + path.string() + ": " + stbi_failure_reason();
    return std::nullopt;
  }
  Image img(w, h, 4);
  std::memcpy(img.pixels.data(), data, img.pixels.size());
  stbi_image_free(data);
  return img;
}

bool SavePng(const Image& image, const std::filesystem::path& path, std::string* error) {
  // stb gets only a pointer and dimensions, so a buffer shorter than they promise has to be
  // refused here.
  if (image.Empty() || (image.channels != 1 && image.channels != 3 && image.channels != 4) ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                                static_cast<std::size_t>(image.channels)) {
    if (error != nullptr) *error = "cannot write " + path.string() + ": the image is empty or malformed";
    return false;
  }
  const int ok = stbi_write_png(path.c_str(), image.width, image.height, image.channels, image.pixels.data(),
                                image.width * image.channels);
  if (ok == 0) {
    if (error != nullptr) *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace engine
