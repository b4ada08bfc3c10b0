#pragma once
// Drives the interface the way a player does, for tests and scenario scripts: widgets
// are named by their object's path ("Canvas/Menu/Play") and every action injects
// pointer events at the widget's place on screen, so it goes through hit testing like
// a real touch: a tap on a hidden button hits whatever lies there instead (usually
// nothing), and a non-interactable button ignores it. Each action returns an error
// text, or an empty text on success. The widgets get the events in the world's next
// frame (its Input phase); an action runs `framesPerAction` frames after its events,
// so by default it is complete when it returns.
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace engine {

class Object;
class UiSystem;

class UiDriver {
public:
  explicit UiDriver(UiSystem& ui);

  std::string Tap(std::string_view path);
  // Holds a finger on the widget until Release (hold controls).
  std::string Press(std::string_view path);
  std::string Release(std::string_view path);
  // Drags across the widget; from and to are fractions of its rectangle (0..1).
  std::string Drag(std::string_view path, glm::vec2 from, glm::vec2 to, int steps = 8);
  // The label text at path: its own Text, else the first Text below it.
  std::optional<std::string> ReadText(std::string_view path, std::string* error = nullptr) const;
  // One line per active widget: "path kind [text]" (dumps, debugging).
  void Describe(std::ostream& out) const;

  // Frames run between drag steps (0: all events in one go). Each frame is 1/60 s.
  int framesPerDragStep = 0;
  // Runs those frames when set (a script runner's own frame, with its trace and
  // limits); unset, the world runs 1/60 s frames.
  std::function<void()> runFrame;
  // Frames run after each action's events (0: the caller runs them, as scripts do).
  int framesPerAction = 1;
  // The object the last action's first pointer event hit (null: nothing).
  Object* lastHit() const { return lastHit_; }

private:
  Object* Resolve(std::string_view path, std::string& error) const;
  std::optional<glm::vec2> PointIn(Object& o, glm::vec2 fraction, std::string& error) const;
  void Settle();

  UiSystem& ui_;
  std::map<std::string, std::pair<int, glm::vec2>, std::less<>> held_;  // path -> pointer, position
  int nextPointer_ = 1000;
  Object* lastHit_ = nullptr;
};

}  // namespace engine
