#pragma once
// The second analytics sink. On the desktop it forwards to a local stand-in service
// (installed in the world as FirebaseAnalytics) once start-up has enabled it.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/core/world_instance.h"
#include "engine/platform/analytics.h"

namespace game {

// Marks the stand-in service so the world can hold it beside the engine's own.
class FirebaseAnalytics : public engine::LocalAnalytics {
public:
  using LocalAnalytics::LocalAnalytics;
};

class FirebaseHandler : public engine::Component {
public:
  static engine::WorldInstance<FirebaseHandler> instance;  // one per world
  bool isFirebaseEnabled = false;

  void OnCreate() override;
  void OnStart() override { InitFB(); }
  void InitFB();
  // Logs the event to the sink while enabled; otherwise the event is dropped.
  void _SendEvents(std::string_view name);
};

}  // namespace game
