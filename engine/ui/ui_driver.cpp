/*
 * Turns widget paths into pointer input. An action looks up the object, asks the UiSystem for a
 * point on it in window pixels, queues pointer events there and then runs frames so that the
 * widgets receive them. Failures come back as text before any event is queued. Press leaves its
 * pointer in held_, where Release finds it again by the same path string; Tap and Drag finish
 * their pointer themselves.
 */
#include "engine/ui/ui_driver.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {

UiDriver::UiDriver(UiSystem& ui) : ui_(ui) {}

void UiDriver::Settle() {
  for (int f = 0; f < framesPerAction; ++f) ui_.world().Frame(1.0 / 60.0);
}

// On a miss it cuts one path part at a time from the right until something is found: for
// "Canvas/Menu/Pley" it tries "Canvas/Menu", then "Canvas". A path without a slash has no parent
// to list, so the error stays at its first half.
Object* UiDriver::Resolve(std::string_view path, std::string& error) const {
  if (Object* o = ui_.world().Find(path)) return o;
  // Name the deepest part that exists and what it holds, to make typos obvious.
  std::string_view known = path;
  Object* parent = nullptr;
  while (!known.empty()) {
    auto slash = known.rfind('/');
    if (slash == std::string_view::npos) break;
    known = known.substr(0, slash);
    if ((parent = ui_.world().Find(known))) break;
  }
  error = "no widget at '" + std::string(path) + "'";
  if (parent) {
    error += " ('" + std::string(known) + "' holds:";
    if (parent->childCount() == 0) error += " nothing";
    for (Node* n : parent->node().children()) error += " " + n->object().name;
    error += ")";
  }
  return nullptr;
}

// The fraction scales the unrotated local size, and the transform is applied afterwards, so the
// point follows the widget's rotation and scale. For a 200 x 50 widget, {0.5, 0.5} is the local
// point (100, 25).
std::optional<glm::vec2> UiDriver::PointIn(Object& o, glm::vec2 fraction, std::string& error) const {
  auto t = ui_.ScreenTransform(o);
  if (!t) {
    error = "'" + o.Path() + "' is not under a canvas";
    return std::nullopt;
  }
  return t->first.Apply(t->second * fraction);
}

std::string UiDriver::Tap(std::string_view path) {
  std::string err;
  Object* o = Resolve(path, err);
  if (!o) return err;
  auto p = PointIn(*o, {0.5f, 0.5f}, err);
  if (!p) return err;
  int id = nextPointer_++;
  // Taken before the events are queued, because the frames in Settle may move, hide or destroy
  // what lies at this point.
  lastHit_ = ui_.HitTest(*p);
  ui_.Feed({id, PointerPhase::Began, *p});
  ui_.Feed({id, PointerPhase::Ended, *p});
  Settle();
  return {};
}

std::string UiDriver::Press(std::string_view path) {
  std::string err;
  Object* o = Resolve(path, err);
  if (!o) return err;
  if (held_.count(path)) return "'" + std::string(path) + "' is already pressed";
  auto p = PointIn(*o, {0.5f, 0.5f}, err);
  if (!p) return err;
  // A new id for every press keeps several held widgets apart; reusing an id that is still down
  // would make the UiSystem cancel the earlier press.
  int id = nextPointer_++;
  lastHit_ = ui_.HitTest(*p);
  ui_.Feed({id, PointerPhase::Began, *p});
  held_.emplace(std::string(path), std::make_pair(id, *p));
  Settle();
  return {};
}

std::string UiDriver::Release(std::string_view path) {
  auto it = held_.find(path);
  if (it == held_.end()) {
    std::string err;
    if (!Resolve(path, err)) return err;
    return "'" + std::string(path) + "' is not pressed";
  }
  // The finger lifts where it went down, even if the widget has moved or gone since; the path is
  // resolved only to word the error when nothing is held.
  auto [id, pos] = it->second;
  held_.erase(it);
  ui_.Feed({id, PointerPhase::Ended, pos});
  Settle();
  return {};
}

std::string UiDriver::Drag(std::string_view path, glm::vec2 from, glm::vec2 to, int steps) {
  std::string err;
  Object* o = Resolve(path, err);
  if (!o) return err;
  auto a = PointIn(*o, from, err);
  if (!a) return err;
  // Needs no check of its own: PointIn fails only for an object outside a canvas, and the call for
  // the start point has just ruled that out.
  auto b = PointIn(*o, to, err);
  steps = std::max(1, steps);
  int id = nextPointer_++;
  lastHit_ = ui_.HitTest(*a);
  ui_.Feed({id, PointerPhase::Began, *a});
  // Frames run before each move, so with framesPerDragStep above 0 the press is delivered ahead of
  // the first move. With 4 steps t is 0.25, 0.5, 0.75 and 1, so the last move already reaches the
  // end point before the finger lifts.
  for (int i = 1; i <= steps; ++i) {
    for (int f = 0; f < framesPerDragStep; ++f) {
      if (runFrame)
        runFrame();
      else
        ui_.world().Frame(1.0 / 60.0);
    }
    float t = static_cast<float>(i) / static_cast<float>(steps);
    ui_.Feed({id, PointerPhase::Moved, *a + (*b - *a) * t});
  }
  ui_.Feed({id, PointerPhase::Ended, *b});
  Settle();
  return {};
}

std::optional<std::string> UiDriver::ReadText(std::string_view path, std::string* error) const {
  std::string err;
  Object* o = Resolve(path, err);
  if (o) {
    if (auto* t = o->GetComponent<Text>()) return t->text;
    if (auto* t = o->GetComponentInChildren<Text>(true)) return t->text;
    err = "'" + std::string(path) + "' has no text label";
  }
  if (error) *error = err;
  return std::nullopt;
}

void UiDriver::Describe(std::ostream& out) const {
  std::vector<Canvas*> canvases;
  for (Object* root : ui_.world().roots()) root->GetComponentsInChildren(canvases);
  for (Canvas* c : canvases) {
    std::vector<Button*> buttons;
    c->object().GetComponentsInChildren(buttons);
    std::vector<Slider*> sliders;
    c->object().GetComponentsInChildren(sliders);
    std::vector<ScrollView*> scrolls;
    c->object().GetComponentsInChildren(scrolls);
    std::vector<Text*> texts;
    c->object().GetComponentsInChildren(texts);
    for (auto* b : buttons) out << b->object().Path() << " button" << (b->IsInteractable() ? "" : " (off)") << '\n';
    for (auto* s : sliders) out << s->object().Path() << " slider " << s->value() << '\n';
    for (auto* s : scrolls) out << s->object().Path() << " scroll " << s->normalizedPosition() << '\n';
    for (auto* t : texts) out << t->object().Path() << " text \"" << t->text << "\"\n";
  }
}

}  // namespace engine
