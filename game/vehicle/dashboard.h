#pragma once
// The riding dashboard, in the top-left corner clear of the thumbs and of the bike
// (which the follow view shows low in the middle): a round tachometer with its needle
// and tick marks, the speed and the gear in the gap at the dial's foot, and the nitro
// bar under the dial. The follow camera fills it every frame (BikeCamera::BikeUI).
//
// Objects under `parent`: Dashboard/Dial/NeedleFrame/Needle (the image the camera turns),
// Dashboard/Dial/Speed, Dashboard/Dial/Gear, Dashboard/Nitro/Bar (scaled along x).
#include "engine/ui/ui_factory.h"
#include "game/vehicle/bike_camera.h"

namespace engine {
class Object;
class World;
}  // namespace engine

namespace game {

// The default place is the top-left corner; `place.size` is ignored (the dial has its own).
BikeUIClass BuildDashboard(engine::World& world, engine::Object& parent,
                           const engine::UiPlacement& place = {engine::UiAnchor::TopLeft, {24, 20}, {}});

}  // namespace game
