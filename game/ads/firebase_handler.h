#pragma once
// The second analytics sink: starts the analytics SDK once per run (only with a
// connection at start) and forwards events to it while it is enabled. The SDK's
// dependency check completes on a worker thread; its continuation only turns
// collection on and sets the atomic enabled flag, which the frame loop reads.
#include <atomic>
#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/core/weak_ref.h"
#include "engine/core/world_instance.h"
#include "game/state/event_sink.h"

namespace game {

class FirebaseHandler : public engine::Component, public engine::Inspectable, public EventSink {
public:
  static engine::WorldInstance<FirebaseHandler> instance;  // one per world

  // Written once, false to true, by the dependency check's continuation. Shared with
  // it so that a late continuation never writes into a handler that has gone.
  const std::shared_ptr<std::atomic<bool>> isFirebaseEnabled = std::make_shared<std::atomic<bool>>(false);
  bool enabled() const { return isFirebaseEnabled->load(); }

  void OnCreate() override;
  void OnStart() override;
  void InitFB();
  // Logs the event to the SDK while enabled; otherwise the event is lost for this sink.
  void _SendEvents(std::string_view name);
  void SendEvent(std::string_view name) override { _SendEvents(name); }

  std::string InspectName() const override { return "FirebaseHandler"; }
  void Inspect(nlohmann::json& out) const override;

private:
  bool claimed_ = false;
  engine::ServiceHandle sink_;  // this handler as the world's EventSink while it holds the place
};

}  // namespace game
