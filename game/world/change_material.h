#pragma once
// Random paint: each time its object is shown, the renderer gets the material list of
// one entry of carMats, drawn uniformly at random.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/render/material.h"

namespace engine {
class MeshRenderer;
}

namespace game {

struct MatsClass {
  std::vector<engine::Material> mats;
};

class ChangeMaterial : public engine::Component {
public:
  std::vector<MatsClass> carMats;
  engine::WeakRef<engine::MeshRenderer> meshRenderer;

  // An empty carMats, or an empty entry drawn, leaves the renderer as it is (a
  // renderer always keeps at least one material).
  void OnEnable() override;
};

}  // namespace game
