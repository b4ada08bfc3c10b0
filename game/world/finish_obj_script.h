#pragma once
// The finish object's record: its reference point (distances to the finish are measured
// to it), the celebration, the finish effect, the celebrating figure and the parts that
// change look at the finish. It has no behaviour of its own; the gameplay controller's
// finish sequence uses it through FinishLink.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/render/material.h"
#include "game/vehicle/play_links.h"

namespace engine {
class Animator;
class MeshRenderer;
class Object;
}  // namespace engine

namespace game {

class FinishObjScript : public engine::Component, public FinishLink {
public:
  engine::WeakRef<engine::Object> completePos;  // the finish's reference point
  engine::WeakRef<engine::Object> celebration;  // shown after the finish
  engine::WeakRef<engine::Object> particle;     // finish effect shown at the finish
  engine::WeakRef<engine::Animator> player;     // the celebrating figure ("Victory" 1 or 2)
  std::vector<engine::WeakRef<engine::MeshRenderer>> containers;  // parts that change look
  std::vector<engine::Material> mats;           // the material list each container gets
  engine::WeakRef<engine::Animator> finishObjMat;  // the finish object's animation, off until the finish

  void EnableFinishAnimation() override;
  void ApplyFinishMaterials() override;
  void ShowParticle() override;
  void ShowCelebration() override;
  void SetVictory(int pose) override;
};

}  // namespace game
