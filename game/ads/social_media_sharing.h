#pragma once
// Shares a text with a link through the system's share mechanism (desktop: the
// clipboard and the log).
#include <string>

#include "engine/core/component.h"

namespace game {

class SocialMedia_Sharing : public engine::Component {
public:
  std::string AppstoreLink;  // the link to share
  std::string name;          // the subject line

  void ShareOnAllAppsInstalled();
};

}  // namespace game
