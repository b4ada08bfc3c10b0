#pragma once
// The interface system of one world: lays out every canvas for the window size,
// builds the frame's draw list, hit-tests pointers (topmost widget first) and routes
// them to buttons, sliders and scroll views, and keeps the touch list.
//
// The world owns one (or a test keeps one next to its world):
//   auto& ui = world.Install<engine::UiSystem>(world);  // also service<UiSystem>()
//   ui.SetScreenSize({width, height});        // window pixels, on start and on resize
//   ui.Feed(pointerEvent);                    // for each decoded pointer event, before Frame
//   world.Frame(dt);                          // widgets get the events; components read ui.touches()
//   ui.BuildDrawList(list); renderer.Draw(list, ui.textures());  // after the 3D scene
// Feed updates the touch list at once (it is data) and queues the event for the
// widgets: the frame delivers the queue in its Input phase, inside the world's busy
// scope, so a button may destroy its own object or load a scene from its handler.
// The touch list ages at the end of each frame (a FrameEnd hook).
#include <map>
#include <unordered_map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/font.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/pointer_target.h"
#include "engine/ui/touch_list.h"
#include "engine/ui/ui_sprites.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_texture.h"
#include "engine/ui/ui_types.h"

namespace engine {

class Canvas;
class Graphic;
class Button;
class RectTransform;
class PointerTarget;
class FadeGroup;
class RectMask;
class LayoutParticipant;

class UiSystem {
public:
  explicit UiSystem(World& world);
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  World& world() const { return world_; }
  UiTextures& textures() { return textures_; }
  FontLibrary& fonts() { return fonts_; }
  UiSprites& sprites() { return sprites_; }

  void SetScreenSize(glm::vec2 pixels);
  glm::vec2 screenSize() const { return screen_; }

  // --- layout and drawing ---------------------------------------------------------
  // Lays out every active canvas now (drawing, hit tests and the driver call it).
  void UpdateLayout();
  // Lays out and appends this frame's triangles (cleared first).
  void BuildDrawList(UiDrawList& out);
  // Bakes the font atlases that every label under the canvases asks for at its own size,
  // shown or not: a label's first showing (a countdown, a result card) otherwise bakes a
  // large atlas in that frame, mid-ride. Call once a frame: from the second call that
  // sees a set of canvases (a scene's are made once; its first frame is not held up) it
  // bakes one missing atlas a call, the largest first; returns the atlas it baked.
  std::vector<UiTextureId> BakeFonts();
  // Window-pixel bounds of a widget, also for hidden ones (from its would-be layout).
  // Empty when the object is not under a canvas.
  std::optional<UiRect> ScreenRect(const Object& object);
  // Transform of a widget's local units to window pixels and its size (see ScreenRect).
  std::optional<std::pair<Affine2, glm::vec2>> ScreenTransform(const Object& object);

  // --- input ----------------------------------------------------------------------
  // The topmost widget that takes a hit at this window position, or null.
  Object* HitTest(glm::vec2 screen);
  // Takes one pointer event: updates the touch list and queues it for the widgets
  // (delivered in the next frame's Input phase, in order).
  void Feed(const PointerEvent& e);
  std::size_t pendingEvents() const { return pending_.size(); }
  // Lets go of every pointer (window lost focus): holds are released, drags end.
  void CancelAllPointers();
  const TouchList& touches() const { return touches_; }
  // Screen distance a pointer must move before a press turns into a drag.
  float dragThreshold() const;

  // Number of widgets drawn or hit-tested in the last layout (benchmarks, tests).
  std::size_t elementCount() const { return elements_.size(); }

private:
  struct Element {
    Object* object = nullptr;
    Affine2 toScreen;
    glm::vec2 size{0, 0};
    std::optional<UiRect> clip;
    float alpha = 1;
    bool hitTarget = false;
    bool ignoresInput = false;
    bool interactable = true;  // no fade group above turns interaction off
    std::uint32_t firstGraphic = 0, graphicCount = 0;
    Button* tinter = nullptr;
  };
  struct Frame {
    Affine2 toScreen;
    glm::vec2 size{0, 0};
  };
  struct PointerState {
    WeakRef<Component> pressComponent;
    PointerTarget* press = nullptr;
    WeakRef<Component> dragComponent;
    PointerTarget* drag = nullptr;
    bool dragging = false;
    glm::vec2 pressPosition{0, 0}, position{0, 0};
  };

  // What the interface needs from an object's components, found once (dynamic casts
  // are slow) and found again when components were added or the object is new.
  struct Parts {
    std::shared_ptr<bool> token;
    std::size_t componentCount = 0;
    RectTransform* rect = nullptr;
    Canvas* canvas = nullptr;
    FadeGroup* fade = nullptr;
    RectMask* mask = nullptr;
    Button* button = nullptr;
    std::vector<Graphic*> graphics;
    std::vector<std::pair<Component*, LayoutParticipant*>> participants;
  };
  const Parts& PartsOf(const Object& o);
  void PruneParts();
  void FindCanvases(Object& o, std::vector<Canvas*>& out);
  void CollectCanvases(std::vector<Canvas*>& out);
  Frame CanvasFrame(Canvas& canvas);
  Frame ChildFrame(const Frame& parent, Object& o);
  void Visit(Object& o, const Frame& parent, std::optional<UiRect> clip, float alpha, bool ignores, bool interactable,
             Canvas& canvas);
  template <class F>
  void ForEachParticipant(const Parts& parts, F&& f);
  std::pair<Component*, PointerTarget*> FindTarget(Object* hit, bool wantDrag) const;
  static bool Usable(const WeakRef<Component>& c);
  void Routed(PointerState& st, const PointerEvent& e, PointerEventData& data);
  void Deliver(const PointerEvent& e);
  void DeliverPending();

  World& world_;
  std::vector<PointerEvent> pending_;
  UiTextures textures_;
  FontLibrary fonts_;
  UiSprites sprites_;
  glm::vec2 screen_{1280, 720};
  TouchList touches_;
  std::vector<Element> elements_;
  std::vector<const Canvas*> fontsCanvases_;
  std::vector<Canvas*> fontsScratch_;  // this frame's canvases, compared with fontsCanvases_
  bool fontsGathered_ = false;
  std::vector<std::pair<FontStyle, float>> fontsPending_;  // style and atlas size, largest last
  std::vector<Graphic*> graphics_;
  std::map<int, PointerState> pointers_;
  std::unordered_map<const Object*, Parts> parts_;
  // Last: withdrawn first when the system goes.
  ServiceHandle service_;
  HookHandle inputHook_, endHook_;
};

}  // namespace engine
