#pragma once
// A picture of a promoted app. The desktop build has no app artwork: a picture is a
// colour and a caption, drawn on an image and on its child label "Caption" if it has one.
#include <string>

#include "engine/ui/ui_image.h"

namespace game {

struct PromoPicture {
  engine::UiColor color{1, 1, 1, 1};
  std::string caption;
};

// Puts the picture on the image (and its "Caption" label); null is skipped.
void ShowPicture(engine::UiImage* image, const PromoPicture& picture);

}  // namespace game
