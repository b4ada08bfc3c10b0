/*
 * Sets an image's colour first, then its label text, so an image with no caption label still gets
 * its colour.
 */
#include "game/ads/promo_picture.h"

#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace game {

void ShowPicture(engine::UiImage* image, const PromoPicture& picture) {
  if (!image) return;
  image->color = picture.color;
  if (engine::Object* label = image->object().Find("Caption"))
    if (auto* text = label->GetComponent<engine::Text>()) text->text = picture.caption;
}

}  // namespace game
