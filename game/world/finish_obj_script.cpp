/*
 * Offers the separate effects of the finish as independent calls; each works through weak
 * references and does nothing when its target is gone, so no order is needed between them.
 */
#include "game/world/finish_obj_script.h"

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"

namespace game {

void FinishObjScript::EnableFinishAnimation() {
  if (engine::Animator* a = finishObjMat.get()) a->SetEnabled(true);
}

void FinishObjScript::ApplyFinishMaterials() {
  if (mats.empty()) return;  // a renderer always keeps at least one material
  // Every renderer still alive gets its own copy of the whole list, replacing what it had.
  for (const auto& c : containers)
    if (engine::MeshRenderer* r = c.get()) r->materials = mats;
}

void FinishObjScript::ShowParticle() {
  if (engine::Object* p = particle.get()) p->SetActive(true);
}

void FinishObjScript::ShowCelebration() {
  if (engine::Object* c = celebration.get()) c->SetActive(true);
}

void FinishObjScript::SetVictory(int pose) {
  if (engine::Animator* a = player.get()) a->SetInteger("Victory", pose);
}

}  // namespace game
