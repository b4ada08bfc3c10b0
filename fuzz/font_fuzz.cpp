// Font bytes: opened by FreeType, measured and baked as the interface does, at a hinted
// and two unhinted sizes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_texture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::log::SetQuiet(true);
  engine::UiTextures textures;
  auto font = engine::Font::FromBytes("fuzz", std::vector<unsigned char>(data, data + size), textures, "fuzz");
  font->Metrics(20);
  font->Kerning(U'A', U'V', 20);
  for (char32_t c : {U'A', U'g', U' ', U'\u00e9', U'\u20ac', U'\uffff'}) font->Glyph(c, 14);
  font->Glyph(U'\u2026', 30);
  font->Glyph(U'W', 72);
  return 0;
}
