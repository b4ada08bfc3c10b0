#pragma once
// Checks that font bytes are a TrueType font that the glyph rasteriser can read without
// leaving the data: stb_truetype trusts every offset and count in the file, so a cut or
// damaged file would make it read past the end. Everything it follows is checked here
// first: the table directory, the header tables, the glyph index (loca) and each glyph's
// outline, the character maps and the kerning table.
#include <cstddef>
#include <string>

namespace engine {

// "" when the font is sound; else what is wrong, e.g. "is cut short (its glyf table lies past the end)".
std::string CheckTrueType(const unsigned char* data, std::size_t size);

}  // namespace engine
