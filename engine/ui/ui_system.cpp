#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_participant.h"
#include "engine/ui/pointer_target.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// Rotation about z of a node, degrees, counter-clockwise.
float ZRotation(const glm::quat& q) {
  if (q.x == 0 && q.y == 0 && q.z == 0) return 0;
  glm::vec3 x = q * glm::vec3(1, 0, 0);
  return std::atan2(x.y, x.x) * 57.29577951f;
}

template <class F>
void ForEachParticipant(Object& o, F&& f) {
  for (auto& c : o.components())
    if (auto* lp = dynamic_cast<LayoutParticipant*>(c.get()); lp && c->enabled() && c->alive()) f(*lp);
}

}  // namespace

UiSystem::UiSystem(World& world) : world_(world), alive_(std::make_shared<bool>(true)), fonts_(textures_), sprites_(textures_) {
  world_.SetService<UiSystem>(this);
  std::weak_ptr<bool> token = alive_;
  world_.AddHook(Phase::FrameEnd, [this, token](double) {
    if (auto t = token.lock(); t && *t) touches_.EndFrame();
  });
}

UiSystem::~UiSystem() {
  *alive_ = false;
  if (world_.service<UiSystem>() == this) world_.SetService<UiSystem>(nullptr);
}

void UiSystem::SetScreenSize(glm::vec2 pixels) { screen_ = glm::max(pixels, glm::vec2(1, 1)); }

float UiSystem::dragThreshold() const { return std::max(6.0f, 0.012f * std::min(screen_.x, screen_.y)); }

// --- layout --------------------------------------------------------------------------

void UiSystem::CollectCanvases(std::vector<Canvas*>& out) const {
  for (Object* root : world_.roots()) {
    if (!root->activeInHierarchy() || root->destroying()) continue;
    std::vector<Canvas*> found;
    root->GetComponentsInChildren(found);
    for (Canvas* c : found)
      if (c->enabled()) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
}

UiSystem::Frame UiSystem::CanvasFrame(Canvas& canvas) {
  float scale = canvas.ScaleFor(screen_);
  canvas.scale_ = scale;
  canvas.size_ = screen_ / scale;
  Frame f{Affine2::Scaling({scale, scale}), canvas.size_};
  if (auto* rt = canvas.object().GetComponent<RectTransform>()) {
    rt->size_ = f.size;
    rt->toScreen_ = f.toScreen;
  }
  return f;
}

UiSystem::Frame UiSystem::ChildFrame(const Frame& parent, Object& o) {
  auto* rt = o.GetComponent<RectTransform>();
  UiRect r = rt ? rt->RectInParent(parent.size) : UiRect{0, 0, parent.size.x, parent.size.y};
  glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
  glm::vec2 pv = r.size() * pivot;
  Affine2 local = Affine2::Translate(r.min() + pv);
  glm::vec2 scale(o.node().localScale.x, o.node().localScale.y);
  if (auto* b = o.GetComponent<Button>(); b && b->enabled()) scale *= b->VisualScale();
  float rot = ZRotation(o.node().localRotation);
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

void UiSystem::Visit(Object& o, const Frame& parent, std::optional<UiRect> clip, float alpha, bool ignores,
                     Canvas& canvas) {
  if (!o.activeSelf() || o.destroying()) return;
  bool isRoot = &o == &canvas.object();
  FadeGroup* fade = nullptr;
  RectMask* mask = nullptr;
  Button* button = nullptr;
  Element e;
  e.object = &o;
  e.firstGraphic = static_cast<std::uint32_t>(graphics_.size());
  for (auto& cp : o.components()) {
    Component* c = cp.get();
    if (!c->enabled() || !c->alive()) continue;
    if (!isRoot)
      if (auto* nested = dynamic_cast<Canvas*>(c)) {
        (void)nested;  // drawn on its own, by its sort order
        graphics_.resize(e.firstGraphic);
        return;
      }
    if (auto* g = dynamic_cast<Graphic*>(c)) {
      graphics_.push_back(g);
      if (g->raycastTarget) e.hitTarget = true;
    } else if (auto* f = dynamic_cast<FadeGroup*>(c)) {
      fade = f;
    } else if (auto* m = dynamic_cast<RectMask*>(c)) {
      mask = m;
    } else if (auto* b = dynamic_cast<Button*>(c)) {
      button = b;
    }
  }
  ForEachParticipant(o, [](LayoutParticipant& lp) { lp.PrepareLayout(); });
  Frame f = isRoot ? CanvasFrame(canvas) : ChildFrame(parent, o);
  if (fade) {
    alpha *= std::clamp(fade->alpha, 0.0f, 1.0f);
    ignores = ignores || fade->ignoresInput;
    if (fade->blocksInput) e.hitTarget = true;
  }
  e.toScreen = f.toScreen;
  e.size = f.size;
  e.clip = clip;
  e.alpha = alpha;
  e.ignoresInput = ignores;
  e.graphicCount = static_cast<std::uint32_t>(graphics_.size()) - e.firstGraphic;
  e.tinter = button;
  elements_.push_back(e);
  ForEachParticipant(o, [&](LayoutParticipant& lp) { lp.ArrangeChildren(f.size); });
  std::optional<UiRect> childClip = clip;
  if (mask) {
    UiRect b = TransformedBounds(f.toScreen, f.size);
    childClip = clip ? clip->Intersect(b) : b;
  }
  for (Node* n : o.node().children()) Visit(n->object(), f, childClip, alpha, ignores, canvas);
}

void UiSystem::UpdateLayout() {
  elements_.clear();
  graphics_.clear();
  std::vector<Canvas*> canvases;
  CollectCanvases(canvases);
  for (Canvas* c : canvases) Visit(c->object(), Frame{}, std::nullopt, 1.0f, false, *c);
}

void UiSystem::BuildDrawList(UiDrawList& out) {
  UpdateLayout();
  out.Clear();
  UiRect screen{0, 0, screen_.x, screen_.y};
  for (const Element& e : elements_) {
    if (e.graphicCount == 0 || e.alpha <= 0.0f) continue;
    UiRect bounds = TransformedBounds(e.toScreen, e.size);
    if (!bounds.Overlaps(e.clip ? e.clip->Intersect(screen) : screen)) continue;  // nothing visible
    out.SetScissor(e.clip);
    Graphic* tinted = e.tinter ? e.tinter->ResolvedTarget() : nullptr;
    for (std::uint32_t i = 0; i < e.graphicCount; ++i) {
      Graphic* g = graphics_[e.firstGraphic + i];
      UiPaintContext ctx{out, *this, e.toScreen, e.size, e.alpha, {1, 1, 1, 1}};
      if (g == tinted) ctx.tint = e.tinter->StateColor();
      g->Paint(ctx);
    }
  }
}

std::optional<std::pair<Affine2, glm::vec2>> UiSystem::ScreenTransform(const Object& object) {
  std::vector<Object*> chain;
  Canvas* canvas = nullptr;
  for (Object* o = const_cast<Object*>(&object); o; o = o->parent()) {
    chain.push_back(o);
    if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) {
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
      ForEachParticipant(o, [](LayoutParticipant& lp) { lp.PrepareLayout(); });
      f = ChildFrame(f, o);
    }
    if (i + 1 < chain.size()) ForEachParticipant(o, [&](LayoutParticipant& lp) { lp.ArrangeChildren(f.size); });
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
  UpdateLayout();
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    const Element& e = *it;
    if (!e.hitTarget || e.ignoresInput) continue;
    if (e.clip && !e.clip->Contains(p)) continue;
    glm::vec2 local = e.toScreen.Inverse().Apply(p);
    if (local.x >= 0 && local.y >= 0 && local.x < e.size.x && local.y < e.size.y) return e.object;
  }
  return nullptr;
}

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

bool UiSystem::Usable(const WeakRef<Component>& c) { return c && c->isActiveAndEnabled(); }

void UiSystem::Feed(const PointerEvent& e) {
  if (e.phase == PointerPhase::Began && pointers_.count(e.id)) {
    PointerEvent cancel{e.id, PointerPhase::Canceled, pointers_[e.id].position};
    Feed(cancel);
  }
  touches_.Apply(e);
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
  pointers_.erase(it);
  if (s.dragging) {
    if (Usable(s.dragComponent)) s.drag->OnEndDrag(data);
    if (s.press && s.press == s.drag && Usable(s.pressComponent)) s.press->OnPointerUp(data, false);
    return;
  }
  if (s.press && Usable(s.pressComponent)) {
    bool click = false;
    if (e.phase == PointerPhase::Ended) click = FindTarget(HitTest(e.position), false).second == s.press;
    s.press->OnPointerUp(data, click);
  }
}

void UiSystem::Routed(PointerState& st, const PointerEvent& e, PointerEventData& data) {
  if (st.dragging) {
    if (Usable(st.dragComponent)) st.drag->OnDrag(data);
    return;
  }
  if (st.drag && Usable(st.dragComponent) && glm::length(e.position - st.pressPosition) > dragThreshold()) {
    if (st.press && st.press != st.drag && Usable(st.pressComponent)) st.press->OnPointerCancel(e.id);
    if (st.press != st.drag) st.press = nullptr;
    st.dragging = true;
    st.drag->OnBeginDrag(data);
    st.drag->OnDrag(data);
    return;
  }
  auto* held = dynamic_cast<Button*>(st.pressComponent.get());
  if (!held || held->slideGroup == 0 || !Usable(st.pressComponent)) return;
  auto [pc, pt] = FindTarget(HitTest(e.position), false);
  auto* other = dynamic_cast<Button*>(pc);
  if (!other || other == held || other->slideGroup != held->slideGroup || !other->AcceptsPointer()) return;
  st.press = pt;
  st.pressComponent = pc;
  other->OnPointerDown(data);
  held->OnPointerCancel(e.id);
}

void UiSystem::CancelAllPointers() {
  std::vector<std::pair<int, glm::vec2>> ids;
  for (auto& [id, st] : pointers_) ids.push_back({id, st.position});
  for (auto& [id, pos] : ids) Feed({id, PointerPhase::Canceled, pos});
}

}  // namespace engine
