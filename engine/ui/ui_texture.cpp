/*
 * Keeps the interface's textures by id and raises a version on each change, which tells a renderer
 * what to upload again.
 */
#include "engine/ui/ui_texture.h"

namespace engine {

// Ids count up from 1 and Remove does not hand them back for reuse.
UiTextureId UiTextures::Add(UiTexture texture) {
  UiTextureId id = next_++;
  textures_[id] = std::move(texture);
  return id;
}

bool UiTextures::Replace(UiTextureId id, UiTexture texture) {
  auto it = textures_.find(id);
  if (it == textures_.end()) return false;
  // Counts on from the stored version, so 4 becomes 5 whatever the new texture carried.
  texture.version = it->second.version + 1;
  it->second = std::move(texture);
  return true;
}

void UiTextures::Remove(UiTextureId id) { textures_.erase(id); }

const UiTexture* UiTextures::Get(UiTextureId id) const {
  auto it = textures_.find(id);
  return it == textures_.end() ? nullptr : &it->second;
}

// The version rises at the call, so fetch the pointer again for each later change.
UiTexture* UiTextures::Edit(UiTextureId id) {
  auto it = textures_.find(id);
  if (it == textures_.end()) return nullptr;
  ++it->second.version;
  return &it->second;
}

UiSprite UiTextures::WholeSprite(UiTextureId id, glm::vec4 border) const {
  UiSprite s;
  const UiTexture* t = Get(id);
  if (!t) return s;
  s.texture = id;
  s.pixelSize = {static_cast<float>(t->width), static_cast<float>(t->height)};
  s.border = border;
  return s;
}

}  // namespace engine
