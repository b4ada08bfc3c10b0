#pragma once
// Reading back what was drawn: call after drawing a frame and before SwapBuffers.
#include <filesystem>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/image.h"

namespace engine {

// The current framebuffer's pixels, RGBA with rows top to bottom, alpha set to 255.
Image ReadFramebuffer(glm::ivec2 size);

// Writes the current framebuffer as PNG. False and *error (also logged) on failure.
bool SaveScreenshot(const std::filesystem::path& path, glm::ivec2 size, std::string* error = nullptr);

}  // namespace engine
