// Mesh renderers, lights and particle sets enter their scene's registry while enabled, so the render
// walk visits only what can be drawn instead of every object of the world.
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/billboard_set.h"
#include "engine/render/light_component.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"

namespace engine {

void MeshRenderer::OnEnable() {
  if (RenderScene* scene = RenderOf(world())) scene->AddRenderer(*this);
}

void MeshRenderer::OnDisable() {
  if (RenderScene* scene = RenderOf(world())) scene->RemoveRenderer(*this);
}

void LightComponent::OnEnable() {
  if (RenderScene* scene = RenderOf(world())) scene->lights_.push_back(this);
}

void LightComponent::OnDisable() {
  if (RenderScene* scene = RenderOf(world())) std::erase(scene->lights_, this);
}

void BillboardSet::OnEnable() {
  if (RenderScene* scene = RenderOf(world())) scene->billboards_.push_back(this);
}

void BillboardSet::OnDisable() {
  if (RenderScene* scene = RenderOf(world())) std::erase(scene->billboards_, this);
}

void RenderScene::AddRenderer(MeshRenderer& r) {
  // Holes are closed here too when they outnumber the renderers: a world nobody draws
  // (headless runs) has no walk, and its registry would grow by every renderer that
  // ever left.
  if (rendererHoles_ > renderers_.size() / 2) CompactRegistry();
  r.registryIndex_ = renderers_.size();
  renderers_.push_back(&r);
}

void RenderScene::RemoveRenderer(MeshRenderer& r) {
  // A hole, closed by the next walk: many renderers leave at once on a scene change.
  if (r.registryIndex_ < renderers_.size() && renderers_[r.registryIndex_] == &r) {
    renderers_[r.registryIndex_] = nullptr;
    ++rendererHoles_;
  }
}

void RenderScene::CompactRegistry() {
  if (rendererHoles_ == 0) return;
  std::erase(renderers_, nullptr);
  for (std::size_t i = 0; i < renderers_.size(); ++i) renderers_[i]->registryIndex_ = i;
  rendererHoles_ = 0;
}

void RenderScene::RegisterExisting() {
  // Components enabled before this scene existed (a world built first, drawn later).
  std::vector<MeshRenderer*> renderers;
  std::vector<LightComponent*> lights;
  std::vector<BillboardSet*> billboards;
  for (Object* root : world_.roots()) {
    root->GetComponentsInChildren(renderers);
    root->GetComponentsInChildren(lights);
    root->GetComponentsInChildren(billboards);
  }
  for (BillboardSet* b : billboards)
    if (b->isActiveAndEnabled()) billboards_.push_back(b);
  for (MeshRenderer* r : renderers)
    if (r->isActiveAndEnabled()) AddRenderer(*r);
  for (LightComponent* l : lights)
    if (l->isActiveAndEnabled()) lights_.push_back(l);
}

}  // namespace engine
