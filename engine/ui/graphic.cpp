/*
 * Applies the paint context's tint and fade to a widget's colour, and walks up the parents to see
 * whether an enabled fade group blocks interaction.
 */
#include "engine/ui/graphic.h"

#include "engine/core/object.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/pointer_target.h"

namespace engine {

UiColor Graphic::FinalColor(const UiPaintContext& ctx) const {
  UiColor c = color * ctx.tint;
  c.a *= ctx.alpha;
  return c;
}

bool InteractableInHierarchy(const Object& object) {
  for (const Object* o = &object; o; o = o->parent())
    if (auto* g = o->GetComponent<FadeGroup>(); g && g->enabled() && !g->interactable) return false;
  return true;
}

}  // namespace engine
