/*
 * Checks an image's size, then its channels, then its byte count, and returns the first problem
 * found.
 */
#include "engine/render/render_device.h"

namespace engine {

std::string ValidateTextureImage(const Image& image) {
  if (image.width <= 0 || image.height <= 0)
    return "texture image has size " + std::to_string(image.width) + "x" + std::to_string(image.height);
  if (image.channels != 1 && image.channels != 4)
    return "texture image has " + std::to_string(image.channels) + " channels (1 or 4 expected)";
  // Cast before multiplying so the product is not computed in int; 4x2 pixels of 4 channels want
  // 32 bytes.
  const std::size_t want = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                           static_cast<std::size_t>(image.channels);
  if (image.pixels.size() != want)
    return "texture image has " + std::to_string(image.pixels.size()) + " bytes, " + std::to_string(want) +
           " expected";
  return {};
}

}  // namespace engine
