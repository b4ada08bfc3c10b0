#pragma once
// Small label helpers of the gameplay interface: the label carried by an object's
// first child, and writing a label that may be gone.
#include <string>

#include "engine/core/object.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/text.h"

namespace game {

// The Text on the first child of `o` (or below it), or null.
inline engine::Text* ChildLabel(engine::Object* o) {
  engine::Object* c = o ? o->child(0) : nullptr;
  return c ? c->GetComponentInChildren<engine::Text>(true) : nullptr;
}

inline void SetLabel(engine::Text* t, const std::string& text) {
  if (t) t->text = text;
}
inline void SetLabel(const engine::WeakRef<engine::Text>& t, const std::string& text) { SetLabel(t.get(), text); }

}  // namespace game
