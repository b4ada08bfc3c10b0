#pragma once
// The level list: one button per level, drawn locked, clear or selected from the stored
// progress, scrolled so the current level is in view; choosing an open level records it
// and has the menu load the gameplay scene; a rewarded video opens the next level.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/inspectable.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/ui_texture.h"

namespace engine {
class Object;
class Text;
class ScrollView;
}  // namespace engine

namespace game {

class LevelSelection : public engine::Component, public engine::Inspectable {
public:
  // Parent of the level buttons, level 0 first. Each button: child 0 the skip control
  // (untouched here), child 1 the number label, child 2 the status label.
  engine::WeakRef<engine::Object> levels;
  engine::WeakRef<engine::ScrollView> scrollRect;
  engine::UiSprite lockSprite, unlockSprite, highlighSprite;
  std::string currentModePref;  // copied from the game state on each opening
  // Scroll position per level (scene content, tied to the button spacing).
  float scrollStep = 0.0415f;
  // The next-level video offer; hidden while every level is already open.
  engine::WeakRef<engine::Object> watchVideo;

  std::vector<engine::WeakRef<engine::Object>> totalLevels;
  std::vector<engine::WeakRef<engine::Text>> levelCounter, levelStatusText;
  std::vector<engine::WeakRef<engine::Text>> levelBestText;  // each button's child 3, when it has one

  void OnEnable() override;  // each opening
  void LoadLevel(int id);    // bound to the level buttons
  void LoadScene();
  // Reward action of the level list's rewarded-video button (bound in the scene).
  void WatchVideoCompled();
  void Move(int id);
  void SetAllLevelsFalse();
  void ActivateCuttentLevel();

  std::string InspectName() const override { return "LevelSelection"; }
  void Inspect(nlohmann::json& out) const override;

private:
  int StoredProgress() const;
  // The stored progress as a button index: never past the last button.
  int CurrentIndex() const;
  bool AllOpen() const;
  void SetTile(int i, bool clickable, const engine::UiSprite& sprite, const char* status);
  void SetEffects(int i, bool on);
  void ShowBestTimes();
  engine::Routine Scroll(int id);
  int scrollGeneration_ = 0;
};

}  // namespace game
