// The cost of one animator update for a rider-sized figure: 15 joints sampled from a
// three-clip blend, a cross-fade, and four two-bone IK goals.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/world.h"

namespace {

using namespace engine;

// Builds a jointed figure and a controller in code, then times parameter changes and
// Animator::Update, with all the setup outside the measured loop. The figure supplies the IK goals
// through its callback, at full weight. Goals and chains are filled by the same loop, so index g
// means the same limb in both, and all four goals must exist before the first update because the
// callback indexes them unchecked.
struct Figure : Component, AnimatorIKReceiver {
  std::vector<glm::vec3> goals;
  void OnAnimatorIK(Animator& a) override {
    for (int g = 0; g < 4; ++g) {
      a.SetIKPositionWeight(static_cast<IKGoal>(g), 1.0f);
      a.SetIKPosition(static_cast<IKGoal>(g), goals[static_cast<std::size_t>(g)]);
    }
  }
};

void BM_RiderSizedAnimatorUpdate(benchmark::State& state) {
  World w;
  Object& root = w.CreateObject("Rider");
  std::vector<std::string> paths;
  // Two arms and two legs of three joints, a spine and a head: 15 nodes.
  Object& hips = w.CreateObject("Hips", &root);
  Object& spine = w.CreateObject("Spine", &hips);
  w.CreateObject("Head", &spine);
  // Paths start below the root, so "Rider" is not in them; the clips' keys find their joints by
  // these names.
  paths = {"Hips", "Hips/Spine", "Hips/Spine/Head"};
  for (const char* limb : {"ArmL", "ArmR", "LegL", "LegR"}) {
    bool arm = limb[0] == 'A';
    Object& a = w.CreateObject(std::string(limb) + "1", arm ? &spine : &hips);
    Object& b = w.CreateObject(std::string(limb) + "2", &a);
    Object& c = w.CreateObject(std::string(limb) + "3", &b);
    // Each lower joint hangs 0.4 below its parent, which gives a limb two bones and a reach of
    // 0.8.
    b.node().SetLocalPosition({0, -0.4f, 0});
    c.node().SetLocalPosition({0, -0.4f, 0});
    std::string base = arm ? "Hips/Spine/" : "Hips/";
    paths.push_back(base + a.name);
    paths.push_back(base + a.name + "/" + b.name);
    paths.push_back(base + a.name + "/" + b.name + "/" + c.name);
  }
  // The first and last keys are equal so that the loop closes without a jump: clip(10) turns from
  // 10 degrees to 20 at half time and back to 10.
  auto clip = [&](float angle) {
    auto c = std::make_shared<AnimClip>();
    c->length = 1.0f;
    c->loop = true;
    for (auto& p : paths) {
      c->RotKeyDeg(p, 0.0f, {angle, 0, 0});
      c->RotKeyDeg(p, 0.5f, {angle + 10, 0, 5});
      c->RotKeyDeg(p, 1.0f, {angle, 0, 0});
    }
    return c;
  };
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddFloat("right");
  ctrl->AddBool("air");
  auto& ride = ctrl->AddState("Ride");
  ride.motions = {{clip(-10), -1}, {clip(0), 0}, {clip(10), 1}};
  ride.blendParameter = "right";
  ctrl->AddState("Air", clip(20));
  auto& t = ctrl->AddTransition("Ride", "Air");
  t.conditions.push_back({"air", CondMode::If, 0});
  t.duration = 0.25f;
  auto& back = ctrl->AddTransition("Air", "Ride");
  back.conditions.push_back({"air", CondMode::IfNot, 0});
  auto& anim = root.AddComponent<Animator>();
  anim.controller = ctrl;
  auto& fig = root.AddComponent<Figure>();
  const char* limbs[4] = {"ArmL", "ArmR", "LegL", "LegR"};
  for (int g = 0; g < 4; ++g) {
    std::string base = g < 2 ? "Hips/Spine/" : "Hips/";
    std::string l = limbs[g];
    Node* a = root.node().Find(base + l + "1");
    anim.SetIKChain(static_cast<IKGoal>(g), {a, a->child(0), a->child(0)->child(0), {0, 0, 1}});
    // The offset is about 0.59 long, inside the 0.8 reach, so the solver has to bend the limb.
    fig.goals.push_back(a->position() + glm::vec3(0.1f, -0.5f, 0.3f));
  }
  int frame = 0;
  for (auto _ : state) {
    // Sweeps from -1 up to 0.98 over 100 frames and starts again, crossing the whole blend range.
    anim.SetFloat("right", static_cast<float>(frame % 100) / 50.0f - 1.0f);
    // Off for frames 0 to 119, on for 120 to 239, and so on, so both transitions keep being taken.
    anim.SetBool("air", (frame / 120) % 2 == 1);
    anim.Update(1.0f / 60.0f);
    ++frame;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RiderSizedAnimatorUpdate);

}  // namespace
