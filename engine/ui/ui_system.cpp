/*
 * Lays out the canvases, paints them and routes pointers to widgets. UpdateLayout flattens the
 * object trees into elements_, parents before children and canvases by sort order; BuildDrawList
 * walks that list forwards and HitTest backwards, so what is painted last is hit first. Both
 * rebuild the list themselves, so neither sees stale positions. Pointer events wait in pending_
 * until the world's Input phase, where Deliver fixes a press target and a drag target when a
 * pointer goes down and sends its later events to those.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_participant.h"
#include "engine/ui/pointer_target.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

// Rotation about z of a node, degrees, counter-clockwise.
float ZRotation(const glm::quat& q) {
  // An exact zero for unrotated nodes lets ChildFrame skip the rotation matrix. Otherwise the
  // angle is read from where the x axis ends up: a quarter turn takes (1, 0) to (0, 1), and atan2
  // gives 90 degrees.
  if (q.x == 0 && q.y == 0 && q.z == 0) return 0;
  glm::vec3 x = q * glm::vec3(1, 0, 0);
  return std::atan2(x.y, x.x) * 57.29577951f;
}

}  // namespace

UiSystem::UiSystem(World& world)
    : world_(world),
      fonts_(textures_),
      sprites_(textures_),
      service_(world.Provide<UiSystem>(this)),
      inputHook_(world.AddHook(Phase::Input, HookOrder::UiPointer, [this](double) { DeliverPending(); })),
      endHook_(world.AddHook(Phase::FrameEnd, HookOrder::UiTouches, [this](double) { touches_.EndFrame(); })) {}

UiSystem::~UiSystem() = default;

// At least one pixel each way, so canvas scales are never worked out from an empty or negative
// screen.
void UiSystem::SetScreenSize(glm::vec2 pixels) { screen_ = glm::max(pixels, glm::vec2(1, 1)); }

// Scales with the shorter side: 1280 x 720 gives 0.012 * 720 = 8.64 pixels. Below a short side of
// 500 pixels the floor of 6 takes over.
float UiSystem::dragThreshold() const { return std::max(6.0f, 0.012f * std::min(screen_.x, screen_.y)); }

// --- layout --------------------------------------------------------------------------

const UiSystem::Parts& UiSystem::PartsOf(const Object& o) {
  // The cache is keyed by address, which a new object can reuse after an old one dies. The life
  // token tells the two apart, and a changed component count forces a fresh scan; this spares the
  // dynamic casts on every layout.
  Parts& p = parts_[&o];
  if (p.token == o.lifeToken() && p.componentCount == o.components().size()) return p;
  p = Parts{};
  p.token = o.lifeToken();
  p.componentCount = o.components().size();
  for (auto& cp : o.components()) {
    Component* c = cp.get();
    // Tested apart from the chain below, since a component can take part in layout and also be one
    // of those kinds.
    if (auto* lp = dynamic_cast<LayoutParticipant*>(c)) p.participants.push_back({c, lp});
    if (auto* g = dynamic_cast<Graphic*>(c)) p.graphics.push_back(g);
    else if (auto* rt = dynamic_cast<RectTransform*>(c)) p.rect = rt;
    else if (auto* cv = dynamic_cast<Canvas*>(c)) p.canvas = cv;
    else if (auto* f = dynamic_cast<FadeGroup*>(c)) p.fade = f;
    else if (auto* m = dynamic_cast<RectMask*>(c)) p.mask = m;
    else if (auto* b = dynamic_cast<Button*>(c)) p.button = b;
  }
  return p;
}

void UiSystem::PruneParts() {
  // Sweeps only once the cache far outgrows the layout: with 100 elements, from 656 entries on.
  // Entries go when their object's life token is unset or reads false.
  if (parts_.size() < 4 * elements_.size() + 256) return;
  std::erase_if(parts_, [](const auto& kv) { return !kv.second.token || !*kv.second.token; });
}

template <class F>
void UiSystem::ForEachParticipant(const Parts& parts, F&& f) {
  // The cached parts say nothing about the current state, so enabled and alive are checked at
  // every call.
  for (auto& [c, lp] : parts.participants)
    if (c->enabled() && c->alive()) f(*lp);
}

void UiSystem::FindCanvases(Object& o, std::vector<Canvas*>& out) {
  // An inactive or dying object hides its whole subtree. The search goes on below a canvas it has
  // found, so nested canvases are listed as well.
  if (!o.activeSelf() || o.destroying()) return;
  const Parts& p = PartsOf(o);
  if (p.canvas && p.canvas->enabled()) out.push_back(p.canvas);
  for (Node* n : o.node().children()) FindCanvases(n->object(), out);
}

void UiSystem::CollectCanvases(std::vector<Canvas*>& out) {
  for (Object* root : world_.roots()) FindCanvases(*root, out);
  // Stable, so canvases with equal sortOrder keep their tree order, and with it who covers whom,
  // from frame to frame.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
}

// The frame's size is in canvas units and its transform leads to pixels: at scale 1.5 a 1920 x
// 1080 screen gives a canvas of 1280 x 720. A RectTransform on the canvas object gets its size and
// transform from here, not from its own placement.
UiSystem::Frame UiSystem::CanvasFrame(Canvas& canvas) {
  float scale = canvas.ScaleFor(screen_);
  canvas.scale_ = scale;
  canvas.size_ = screen_ / scale;
  Frame f{Affine2::Scaling({scale, scale}), canvas.size_};
  if (RectTransform* rt = PartsOf(canvas.object()).rect) {
    rt->size_ = f.size;
    rt->toScreen_ = f.toScreen;
  }
  return f;
}

// Without a RectTransform the object fills its parent. The local transform works right to left:
// pivot to the origin, scale, rotate, then move into place, so the pivot stays put. A 100 x 40
// rectangle at (10, 20) with a central pivot and scale 0.94 has its top-left corner at (13, 21.2).
UiSystem::Frame UiSystem::ChildFrame(const Frame& parent, Object& o) {
  const Parts& parts = PartsOf(o);
  RectTransform* rt = parts.rect;
  UiRect r = rt ? rt->RectInParent(parent.size) : UiRect{0, 0, parent.size.x, parent.size.y};
  glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
  glm::vec2 pv = r.size() * pivot;
  Affine2 local = Affine2::Translate(r.min() + pv);
  glm::vec2 scale(o.node().localScale().x, o.node().localScale().y);
  // Being part of the transform, a button's pressed scale also reaches its children and the area
  // that HitTest accepts.
  if (parts.button && parts.button->enabled()) scale *= parts.button->VisualScale();
  float rot = ZRotation(o.node().localRotation());
  if (rot != 0) local = local * Affine2::Rotation(rot);
  if (scale != glm::vec2(1, 1)) local = local * Affine2::Scaling(scale);
  local = local * Affine2::Translate(-pv);
  Frame f{parent.toScreen * local, r.size()};
  if (rt) {
    rt->size_ = f.size;
    rt->toScreen_ = f.toScreen;
  }
  return f;
}

// Clip, alpha and the input flags are passed by value, so what an object changes reaches its
// descendants but not its siblings. The element is stored before the children are visited, which
// puts it beneath them.
void UiSystem::Visit(Object& o, const Frame& parent, std::optional<UiRect> clip, float alpha, bool ignores,
                     bool interactable, Canvas& canvas) {
  if (!o.activeSelf() || o.destroying()) return;
  bool isRoot = &o == &canvas.object();
  const Parts& parts = PartsOf(o);
  if (!isRoot && parts.canvas && parts.canvas->enabled()) return;  // drawn on its own, by its sort order
  FadeGroup* fade = parts.fade && parts.fade->enabled() ? parts.fade : nullptr;
  RectMask* mask = parts.mask && parts.mask->enabled() ? parts.mask : nullptr;
  Element e;
  e.object = &o;
  e.firstGraphic = static_cast<std::uint32_t>(graphics_.size());
  for (Graphic* g : parts.graphics) {
    if (!g->enabled()) continue;
    graphics_.push_back(g);
    if (g->raycastTarget) e.hitTarget = true;
  }
  // Must run before the frame is computed, so that a participant's changes to its own rectangle
  // count in this pass.
  ForEachParticipant(parts, [](LayoutParticipant& lp) { lp.PrepareLayout(); });
  Frame f = isRoot ? CanvasFrame(canvas) : ChildFrame(parent, o);
  if (fade) {
    // Alphas multiply down the tree: a group at 0.5 inside another at 0.5 draws at 0.25.
    alpha *= std::clamp(fade->alpha, 0.0f, 1.0f);
    ignores = ignores || fade->ignoresInput;
    interactable = interactable && fade->interactable;
    // Makes an object without any raycast graphic catch pointers over its rectangle.
    if (fade->blocksInput) e.hitTarget = true;
  }
  e.toScreen = f.toScreen;
  e.size = f.size;
  e.clip = clip;
  e.alpha = alpha;
  e.ignoresInput = ignores;
  e.interactable = interactable;
  e.graphicCount = static_cast<std::uint32_t>(graphics_.size()) - e.firstGraphic;
  e.tinter = parts.button && parts.button->enabled() ? parts.button : nullptr;
  elements_.push_back(e);
  // Needs this object's final size, and must come before the loop below, which reads the
  // children's rectangles.
  ForEachParticipant(parts, [&](LayoutParticipant& lp) { lp.ArrangeChildren(f.size); });
  std::optional<UiRect> childClip = clip;
  // The mask limits the children only; the object's own element keeps the inherited clip. Scissors
  // are axis-aligned, so a rotated mask clips to its bounding box.
  if (mask) {
    UiRect b = TransformedBounds(f.toScreen, f.size);
    childClip = clip ? clip->Intersect(b) : b;
  }
  for (Node* n : o.node().children()) Visit(n->object(), f, childClip, alpha, ignores, interactable, canvas);
}

void UiSystem::UpdateLayout() {
  elements_.clear();
  graphics_.clear();
  std::vector<Canvas*> canvases;
  CollectCanvases(canvases);
  for (Canvas* c : canvases) Visit(c->object(), Frame{}, std::nullopt, 1.0f, false, true, *c);
  PruneParts();
}

void UiSystem::BuildDrawList(UiDrawList& out) {
  UpdateLayout();
  out.Clear();
  UiRect screen{0, 0, screen_.x, screen_.y};
  for (const Element& e : elements_) {
    // A fully transparent element is left out here but stays in elements_, so it can still be hit.
    if (e.graphicCount == 0 || e.alpha <= 0.0f) continue;
    UiRect bounds = TransformedBounds(e.toScreen, e.size);
    if (!bounds.Overlaps(e.clip ? e.clip->Intersect(screen) : screen)) continue;  // nothing visible
    out.SetScissor(e.clip);
    Graphic* tinted = e.tinter ? e.tinter->ResolvedTarget() : nullptr;
    for (std::uint32_t i = 0; i < e.graphicCount; ++i) {
      Graphic* g = graphics_[e.firstGraphic + i];
      UiPaintContext ctx{out, *this, e.toScreen, e.size, e.alpha, {1, 1, 1, 1}};
      if (g == tinted) ctx.tint = e.tinter->StateColor(e.interactable);
      g->Paint(ctx);
    }
  }
}

// Returns the atlas textures made by this call, at most one. The label sizes are gathered once for
// each set of canvases, and a change in that set or its order starts over.
std::vector<UiTextureId> UiSystem::BakeFonts() {
  std::vector<Canvas*>& canvases = fontsScratch_;  // asked every frame: kept storage
  canvases.clear();
  CollectCanvases(canvases);
  std::vector<UiTextureId> baked;
  // New canvases (a scene's first frame, which may be the launch's first picture) wait a
  // frame; then their labels' sizes are gathered once, largest first.
  if (!std::equal(canvases.begin(), canvases.end(), fontsCanvases_.begin(), fontsCanvases_.end())) {
    fontsCanvases_.assign(canvases.begin(), canvases.end());
    fontsGathered_ = false;
    fontsPending_.clear();
    return baked;
  }
  if (!fontsGathered_) {
    fontsGathered_ = true;
    std::vector<Text*> texts;
    for (Canvas* c : canvases) {
      const float scale = c->ScaleFor(screen_);
      texts.clear();
      c->object().GetComponentsInChildren(texts, true);
      for (const Text* t : texts) {
        const float px = t->fontSize * scale;
        if (px > 0) fontsPending_.emplace_back(t->style, Font::BucketSize(px));
      }
    }
    // By size, the largest last; by style within a size, so that repeats sit together.
    std::sort(fontsPending_.begin(), fontsPending_.end(),
              [](const auto& x, const auto& y) { return std::tie(x.second, x.first) < std::tie(y.second, y.first); });
    fontsPending_.erase(std::unique(fontsPending_.begin(), fontsPending_.end()), fontsPending_.end());
  }
  // One atlas a frame at most, the largest first: the first of them costs most, and the
  // frame after a scene's first is slow already; the small ones fit beside later frames.
  while (!fontsPending_.empty()) {
    // Sizes that already have an atlas are popped without ending the loop, so a frame is not spent
    // on them; the first one that really adds an atlas stops it.
    const auto [style, px] = fontsPending_.back();
    fontsPending_.pop_back();
    Font& font = fonts_.Get(style);
    const std::size_t before = font.atlasCount();
    const UiTextureId id = font.AtlasFor(px).texture;
    if (font.atlasCount() > before && id != kNoTexture) {
      baked.push_back(id);
      break;
    }
  }
  return baked;
}

// Computes one object's frame without laying out the whole tree: it climbs to the nearest enabled
// canvas, then goes back down, letting participants prepare and arrange in the same order as
// Visit. Active state is not checked, so a hidden object still gets a place.
std::optional<std::pair<Affine2, glm::vec2>> UiSystem::ScreenTransform(const Object& object) {
  std::vector<Object*> chain;
  Canvas* canvas = nullptr;
  for (Object* o = const_cast<Object*>(&object); o; o = o->parent()) {
    chain.push_back(o);
    if (Canvas* c = PartsOf(*o).canvas; c && c->enabled()) {
      canvas = c;
      break;
    }
  }
  if (!canvas) return std::nullopt;
  std::reverse(chain.begin(), chain.end());
  Frame f = CanvasFrame(*canvas);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    Object& o = *chain[i];
    if (i > 0) {
      ForEachParticipant(PartsOf(o), [](LayoutParticipant& lp) { lp.PrepareLayout(); });
      f = ChildFrame(f, o);
    }
    if (i + 1 < chain.size())
      ForEachParticipant(PartsOf(o), [&](LayoutParticipant& lp) { lp.ArrangeChildren(f.size); });
  }
  return std::make_pair(f.toScreen, f.size);
}

std::optional<UiRect> UiSystem::ScreenRect(const Object& object) {
  auto t = ScreenTransform(object);
  if (!t) return std::nullopt;
  return TransformedBounds(t->first, t->second);
}

// --- input ---------------------------------------------------------------------------

Object* UiSystem::HitTest(glm::vec2 p) {
  // Events arrive between frames and handlers move widgets, so the layout is redone before each
  // test.
  UpdateLayout();
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    const Element& e = *it;
    // An element that ignores input is passed over, and the search goes on to what lies beneath
    // it.
    if (!e.hitTarget || e.ignoresInput) continue;
    if (e.clip && !e.clip->Contains(p)) continue;
    glm::vec2 local = e.toScreen.Inverse().Apply(p);
    // Tested in local units, so rotated widgets are hit exactly. The right and bottom edges are
    // excluded, so two widgets sharing an edge do not both claim a point on it.
    if (local.x >= 0 && local.y >= 0 && local.x < e.size.x && local.y < e.size.y) return e.object;
  }
  return nullptr;
}

// Climbs from the hit object to its ancestors. For a press the nearest usable target wins even if
// it refuses pointers, so a disabled button absorbs the touch instead of passing it on to a
// parent. For a drag, targets that take no drags or refuse pointers are skipped: a press on a
// button in a scroll view can drag the view.
std::pair<Component*, PointerTarget*> UiSystem::FindTarget(Object* hit, bool wantDrag) const {
  for (Object* o = hit; o; o = o->parent())
    for (auto& cp : o->components()) {
      auto* pt = dynamic_cast<PointerTarget*>(cp.get());
      if (!pt || !cp->alive() || !cp->isActiveAndEnabled()) continue;
      if (!wantDrag) return {cp.get(), pt};
      if (pt->TakesDrag() && pt->AcceptsPointer()) return {cp.get(), pt};
    }
  return {nullptr, nullptr};
}

// Check this before calling through the raw press and drag pointers, which dangle once their
// component is destroyed.
bool UiSystem::Usable(const WeakRef<Component>& c) { return c && c->isActiveAndEnabled(); }

void UiSystem::Feed(const PointerEvent& e) {
  // The touch state changes at once, while widgets hear of the event only in the next Input phase.
  touches_.Apply(e);
  pending_.push_back(e);
}

void UiSystem::DeliverPending() {
  // Events fed by the handlers themselves wait for the next frame.
  auto batch = std::move(pending_);
  pending_.clear();
  for (const PointerEvent& e : batch) Deliver(e);
}

void UiSystem::Deliver(const PointerEvent& e) {
  // A second Began for an id still down first cancels the old press, so its widget is not left
  // held.
  if (e.phase == PointerPhase::Began && pointers_.count(e.id)) {
    PointerEvent cancel{e.id, PointerPhase::Canceled, pointers_[e.id].position};
    Deliver(cancel);
  }
  PointerEventData data{e.id, e.position, e.position, {0, 0}};

  if (e.phase == PointerPhase::Began) {
    PointerState st;
    st.pressPosition = st.position = e.position;
    Object* hit = HitTest(e.position);
    auto [pc, pt] = FindTarget(hit, false);
    if (pt && pt->AcceptsPointer()) {
      st.press = pt;
      st.pressComponent = pc;
    }
    auto [dc, dt] = FindTarget(hit, true);
    st.drag = dt;
    st.dragComponent = dc;
    pointers_[e.id] = st;
    PointerState& s = pointers_[e.id];
    if (s.press) s.press->OnPointerDown(data);
    // When one target takes both press and drag, the drag starts at once without waiting for the
    // threshold. Usable is asked again because OnPointerDown may have disabled or destroyed it.
    if (s.press && s.press == s.drag && Usable(s.dragComponent)) {
      s.dragging = true;
      s.drag->OnBeginDrag(data);
    }
    return;
  }

  auto it = pointers_.find(e.id);
  if (it == pointers_.end()) return;
  PointerState& st = it->second;
  data.pressPosition = st.pressPosition;
  data.delta = e.position - st.position;
  st.position = e.position;
  if (e.phase == PointerPhase::Moved) {
    Routed(st, e, data);
    return;
  }
  // Ended or canceled.
  PointerState s = st;
  // The state is copied and erased before any handler runs, so a handler that cancels all pointers
  // no longer finds this one.
  pointers_.erase(it);
  if (s.dragging) {
    if (Usable(s.dragComponent)) s.drag->OnEndDrag(data);
    if (s.press && s.press == s.drag && Usable(s.pressComponent)) s.press->OnPointerUp(data, false);
    return;
  }
  if (s.press && Usable(s.pressComponent)) {
    bool click = false;
    // A click needs the finger to lift over the target it holds; a canceled pointer never clicks.
    if (e.phase == PointerPhase::Ended) click = FindTarget(HitTest(e.position), false).second == s.press;
    s.press->OnPointerUp(data, click);
  }
}

void UiSystem::Routed(PointerState& st, const PointerEvent& e, PointerEventData& data) {
  if (st.dragging) {
    if (Usable(st.dragComponent)) st.drag->OnDrag(data);
    return;
  }
  // Past the threshold the drag target takes over: a different press target is cancelled and
  // forgotten, so lifting the finger later cannot click it. The move that crossed the threshold is
  // also delivered as the first OnDrag.
  if (st.drag && Usable(st.dragComponent) && glm::length(e.position - st.pressPosition) > dragThreshold()) {
    if (st.press && st.press != st.drag && Usable(st.pressComponent)) st.press->OnPointerCancel(e.id);
    if (st.press != st.drag) st.press = nullptr;
    st.dragging = true;
    st.drag->OnBeginDrag(data);
    st.drag->OnDrag(data);
    return;
  }
  auto* held = dynamic_cast<Button*>(st.pressComponent.get());
  // Group 0 means no sliding. Otherwise a finger moving onto another button of the same group
  // hands the press over without lifting.
  if (!held || held->slideGroup == 0 || !Usable(st.pressComponent)) return;
  auto [pc, pt] = FindTarget(HitTest(e.position), false);
  auto* other = dynamic_cast<Button*>(pc);
  if (!other || other == held || other->slideGroup != held->slideGroup || !other->AcceptsPointer()) return;
  // The new button is recorded and pressed before the old one is cancelled, so the group has no
  // moment with nothing held.
  st.press = pt;
  st.pressComponent = pc;
  other->OnPointerDown(data);
  held->OnPointerCancel(e.id);
}

// Only queues the cancels; widgets get them in the next Input phase. Pointers whose Began is still
// queued are not in pointers_ yet and need the second loop.
void UiSystem::CancelAllPointers() {
  std::vector<std::pair<int, glm::vec2>> ids;
  for (auto& [id, st] : pointers_) ids.push_back({id, st.position});
  for (auto& [id, pos] : ids) Feed({id, PointerPhase::Canceled, pos});
  // Pointers still only queued go too.
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    // Copied, and the loop goes by index, because Feed appends to pending_ and may move its
    // storage. The added events are cancels, which the test below skips, so the loop ends.
    const PointerEvent e = pending_[i];
    if (e.phase == PointerPhase::Began && !pointers_.count(e.id)) Feed({e.id, PointerPhase::Canceled, e.position});
  }
}

}  // namespace engine
