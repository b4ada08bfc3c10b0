#include "engine/ui/fade_group.h"
#include "engine/ui/ui_image.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::Comp;
using uitest::Ref;
using uitest::UiFixture;

namespace {

// Two buttons overlap: A (created first) and B (created later, so drawn above A).
// Each case changes one thing and names who takes a tap in the overlap.
struct OverlapCase {
  const char* name;
  enum Group { None, NonInteractable, IgnoresInput, HiddenParent, ClearBlocking } bGroup = None;
  bool bHidden = false;
  bool bNotInteractable = false;
  bool bNoRaycast = false;
  bool blockerAbove = false;      // a clear fade group that blocks input, above both
  bool aOnHigherCanvas = false;   // A lives on a canvas with a higher sort order
  const char* expected;           // "A", "B" or "none"
};

class HitOverlap : public UiFixture, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(HitOverlap, TapInTheOverlapGoesToTheTopmostWidgetThatTakesIt) {
  const OverlapCase& c = GetParam();
  int a = 0, b = 0;
  Object* aParent = canvas;
  if (c.aOnHigherCanvas) {
    Object& top = CreateCanvas(world, "Top", {1280, 720}, 5);
    aParent = &top;
  }
  Button& A = MakeButton("A", {100, 100}, {200, 100}, &a, aParent);
  Object* bParent = canvas;
  if (c.bGroup != OverlapCase::None) {
    Object& g = CreateStretched(world, *canvas, "Group");
    auto& fade = g.AddComponent<FadeGroup>();
    fade.interactable = c.bGroup != OverlapCase::NonInteractable;
    fade.ignoresInput = c.bGroup == OverlapCase::IgnoresInput;
    if (c.bGroup == OverlapCase::HiddenParent) g.SetActive(false);
    bParent = &g;
  }
  Button& B = MakeButton("B", {150, 120}, {200, 100}, &b, bParent);
  if (c.bHidden) B.object().SetActive(false);
  if (c.bNotInteractable) B.interactable = false;
  if (c.bNoRaycast) Comp<UiImage>(B.object()).raycastTarget = false;
  if (c.blockerAbove) {
    Object& blocker = CreateStretched(world, *canvas, "Blocker");
    auto& fade = blocker.AddComponent<FadeGroup>();
    fade.alpha = 0;
    fade.blocksInput = true;
  }

  Tap({200, 150});
  std::string who = a && !b ? "A" : b && !a ? "B" : !a && !b ? "none" : "both";
  EXPECT_EQ(who, c.expected) << c.name;
  (void)A;
}

INSTANTIATE_TEST_SUITE_P(Cases, HitOverlap, ::testing::Values(
    OverlapCase{"later sibling covers earlier", OverlapCase::None, false, false, false, false, false, "B"},
    OverlapCase{"hidden B lets the tap reach A", OverlapCase::None, true, false, false, false, false, "A"},
    OverlapCase{"non-interactable B swallows the tap", OverlapCase::None, false, true, false, false, false, "none"},
    OverlapCase{"B in a non-interactable group", OverlapCase::NonInteractable, false, false, false, false, false, "none"},
    OverlapCase{"B in a group that ignores input", OverlapCase::IgnoresInput, false, false, false, false, false, "A"},
    OverlapCase{"B under a hidden parent", OverlapCase::HiddenParent, false, false, false, false, false, "A"},
    OverlapCase{"B's image takes no hits", OverlapCase::None, false, false, true, false, false, "A"},
    OverlapCase{"clear blocking group above both", OverlapCase::None, false, false, false, true, false, "none"},
    OverlapCase{"A on a canvas drawn later", OverlapCase::None, false, false, false, false, true, "A"}),
    [](const auto& p) { return uitest::CaseName(p.param.name); });

TEST_F(UiFixture, ClickNeedsTheReleaseOverTheSameButton) {
  int a = 0, b = 0;
  MakeButton("A", {100, 100}, {100, 100}, &a);
  MakeButton("B", {400, 100}, {100, 100}, &b);
  Send({1, PointerPhase::Began, {150, 150}});
  Send({1, PointerPhase::Moved, {152, 151}});
  Send({1, PointerPhase::Ended, {450, 150}});  // let go over B
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  Tap({150, 150});
  EXPECT_EQ(a, 1);
}

TEST_F(UiFixture, RotatedWidgetIsHitInsideItsTurnedShapeOnly) {
  int a = 0;
  Button& b = MakeButton("A", {600, 220}, {200, 40}, &a);
  Comp<RectTransform>(b.object()).pivot = {0.5f, 0.5f};  // turn about the centre, (600, 220)
  b.object().node().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
  // Turned a quarter it stands 40 wide and 200 tall.
  Tap({690, 220});  // inside the unturned shape only
  EXPECT_EQ(a, 0);
  Tap({600, 300});  // inside the turned shape only
  EXPECT_EQ(a, 1);
}

}  // namespace
