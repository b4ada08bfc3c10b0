#pragma once
// The one-line message popup several screens share: a dimmed backdrop that catches
// touches, a rounded panel with the message (and an optional title) and an OK button
// that hides it. Show() hides it, clears the label, sets the new text and shows it
// again, so a new message replaces the old one and the pop-in plays afresh.
//
// Layout of the objects, which screen code may rely on:
//   <name>                  MessagePopup, FadeGroup, backdrop UiImage
//     Panel                 child 0
//       Message             child 0 of Panel: the Text
//       Title               (only when a title is given)
//       OK                  Button, with a child "Label"
#include <string>

#include "engine/core/component.h"
#include "engine/core/world.h"

namespace engine {

class Text;
class Button;

class MessagePopup : public Component {
public:
  WeakRef<Text> message;
  WeakRef<Text> title;
  WeakRef<Button> ok;
  // Hides itself after this many real seconds (0: stays until OK).
  float autoHideSeconds = 0;
  float popSeconds = 0.18f;  // pop-in length, real time

  void Show(const std::string& text);
  void Hide();
  bool visible() const;

  void OnEnable() override;
  void OnFrame() override;

private:
  float shownFor_ = 0;
};

struct MessagePopupStyle {
  std::string title;  // empty: no title
  std::string okLabel = "OK";
  glm::vec2 panelSize{620, 300};
  float fontSize = 34;
  float backdropAlpha = 0.45f;
};

// Builds the popup under `parent`, hidden.
MessagePopup& BuildMessagePopup(World& world, Object& parent, std::string name = "PopUpMsg",
                                const MessagePopupStyle& style = {});

}  // namespace engine
