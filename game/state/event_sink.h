#pragma once
// A second receiver of the game's analytics events beside the platform's analytics
// service. The analytics sink of the advertising folder implements it and provides it
// as a world service while it lives; GameStat::CustomEvent forwards to it.
#include <string_view>

namespace game {

class EventSink {
public:
  virtual ~EventSink() = default;
  virtual void SendEvent(std::string_view name) = 0;
};

}  // namespace game
