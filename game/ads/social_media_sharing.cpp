/*
 * Passes the component's name and link to the device service's text sharing; without that service
 * nothing happens.
 */
#include "game/ads/social_media_sharing.h"

#include "engine/core/world.h"
#include "engine/platform/device.h"

namespace game {

void SocialMedia_Sharing::ShareOnAllAppsInstalled() {
  if (auto* device = world().service<engine::Device>()) device->ShareText(name, AppstoreLink);
}

}  // namespace game
