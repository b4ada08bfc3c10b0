#pragma once
// Opaque handles to resources a render device owns. A handle carries the generation of
// its slot, so a handle to a destroyed resource never finds the slot's next occupant.
#include <cstdint>

namespace engine {

template <typename Tag>
struct Handle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 marks the null handle

  constexpr bool IsNull() const { return generation == 0; }
  constexpr explicit operator bool() const { return generation != 0; }
  friend constexpr bool operator==(Handle, Handle) = default;
};

struct MeshTag;
struct TextureTag;
using MeshHandle = Handle<MeshTag>;
using TextureHandle = Handle<TextureTag>;  // null: plain white

}  // namespace engine
