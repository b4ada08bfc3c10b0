/*
 * Moves the main camera's field of view a part of the remaining gap each frame, so the zoom slows
 * as it nears its goal.
 */
#include "game/world/rotate_camers.h"

#include <algorithm>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/render/camera_component.h"
#include "engine/render/render_scene.h"
#include "engine/ui/touch_list.h"
#include "engine/ui/ui_system.h"

namespace game {

void RotateCamers::OnFrame() {
  engine::RenderScene* render = engine::RenderOf(world());
  engine::CameraComponent* cam = render ? render->mainCamera() : nullptr;
  if (!cam) return;
  // Capped at 1 so that a frame longer than a second lands on the goal instead of passing it. At
  // 0.02 s, 60 eases to 59.8.
  float k = std::min(static_cast<float>(world().clock().deltaTime), 1.0f);
  float& fov = cam->fieldOfView;
  const engine::UiSystem* ui = world().service<engine::UiSystem>();
  int count = ui ? ui->touches().touchCount() : 0;
  if (count == 1) {
    if (ui->touches().touch(0).phase != engine::TouchPhase::Moved) return;
    fov = engine::math::Clamp(fov, 50.0f, 60.0f);
    fov += (50.0f - fov) * k;
  } else {
    fov += (60.0f - fov) * k;
  }
}

}  // namespace game
