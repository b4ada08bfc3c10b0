/*
 * Drives an animator by hand through a small controller and checks which states it enters, which
 * clip events reach its object and where its nodes end up. Each test builds a fresh Rig, sets
 * parameters and calls Update with chosen time steps, so the expected clip times can be worked out
 * on paper.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// Records the operations clip events call on its object.
struct Receiver : Component, AnimationEventReceiver {
  std::vector<std::string> calls;
  bool OnAnimationEvent(std::string_view f) override {
    // These are the names the Rig's clip events carry; any other is reported as not handled.
    if (f != "Hit" && f != "Done") return false;
    calls.emplace_back(f);
    return true;
  }
};

// Records the states entered and left, and clears Stunt on leaving. Ride goes to Flip while Stunt
// is 1, so a value left at 1 would start the flip again right after the return.
struct ExitProbe : StateBehaviour {
  std::vector<std::string> exits, enters;
  void OnStateEnter(Animator&, const std::string& s) override { enters.push_back(s); }
  void OnStateExit(Animator& a, const std::string& s) override {
    exits.push_back(s);
    a.SetInteger("Stunt", 0);
  }
};

// The Arm rises from 0 to `length` in `length` seconds, so its height equals the clip time: 0.5 s
// into any of these clips it is at 0.5.
std::shared_ptr<AnimClip> Clip(const std::string& name, float length, bool loop) {
  auto c = std::make_shared<AnimClip>();
  c->name = name;
  c->length = length;
  c->loop = loop;
  c->PosKey("Arm", 0.0f, {0, 0, 0});
  c->PosKey("Arm", length, {0, length, 0});
  return c;
}

// Ride loops every 1 s and goes to Flip (2 s) when Stunt is 1; the Jump trigger leads to Jumping
// (1 s); both go back to Ride when their clip ends. The fades last 0 s, so one Update completes a
// change of state.
struct Rig {
  World world;
  Object* root = nullptr;
  Animator* anim = nullptr;
  Receiver* recv = nullptr;
  std::shared_ptr<AnimatorController> ctrl = std::make_shared<AnimatorController>();
  std::shared_ptr<ExitProbe> probe = std::make_shared<ExitProbe>();

  Rig() {
    log::SetQuiet(true);
    ctrl->AddInt("Stunt");
    ctrl->AddTrigger("Jump");
    ctrl->AddFloat("speed", 1.0f);
    ctrl->AddBool("grounded", true);
    auto loopClip = Clip("Ride", 1.0f, true);
    loopClip->events.push_back({0.5f, "Hit"});
    // The playback rate is read from a parameter, which lets a test reverse the clip by setting it
    // to -1.
    ctrl->AddState("Ride", loopClip).speedParameter = "speed";
    auto once = Clip("Flip", 2.0f, false);
    once->events.push_back({2.0f, "Done"});
    auto& flip = ctrl->AddState("Flip", once);
    flip.behaviours.push_back(probe);
    ctrl->AddState("Jumping", Clip("Jumping", 1.0f, false));
    // Has to stay the first transition added, because the cross-fade test changes transitions[0].
    auto& t1 = ctrl->AddTransition("Ride", "Flip");
    t1.conditions.push_back({"Stunt", CondMode::Equals, 1});
    t1.duration = 0.0f;
    auto& back = ctrl->AddTransition("Flip", "Ride");
    // A fraction of the clip, not seconds: Flip is left after 2 s, otherwise its event at 2 s
    // could not fire.
    back.exitTime = 1.0f;
    back.duration = 0.0f;
    auto& j = ctrl->AddTransition("*", "Jumping");
    j.conditions.push_back({"Jump", CondMode::If, 0});
    j.duration = 0.0f;
    auto& jb = ctrl->AddTransition("Jumping", "Ride");
    jb.exitTime = 1.0f;
    jb.duration = 0.0f;
    root = &world.Build("Rider", [&](Object& o) {
      world.CreateObject("Arm", &o);
      anim = &o.AddComponent<Animator>();
      anim->controller = ctrl;
      recv = &o.AddComponent<Receiver>();
    });
  }
};

TEST(Animator, ParametersAndTransitionsByCondition) {
  Rig r;
  EXPECT_EQ(r.anim->currentState(), "Ride");
  r.anim->SetInteger("Stunt", 1);
  EXPECT_EQ(r.anim->GetInteger("Stunt"), 1);
  r.anim->Update(0.1f);
  EXPECT_EQ(r.anim->currentState(), "Flip");
  // Leaving Flip at its end tells the behaviour, which clears the parameter.
  for (int i = 0; i < 25; ++i) r.anim->Update(0.1f);
  // 25 steps of 0.1 s make 2.5 s, past the 2 s flip. Ride then stays, because leaving Flip cleared
  // Stunt.
  EXPECT_EQ(r.anim->currentState(), "Ride");
  EXPECT_EQ(r.probe->enters, std::vector<std::string>{"Flip"});
  EXPECT_EQ(r.probe->exits, std::vector<std::string>{"Flip"});
  EXPECT_EQ(r.anim->GetInteger("Stunt"), 0);
  // Unknown names and wrong types are ignored, not created.
  r.anim->SetFloat("Stunt", 3.0f);
  r.anim->SetInteger("nope", 3);
  EXPECT_EQ(r.anim->GetInteger("Stunt"), 0);
  EXPECT_FALSE(r.anim->HasParameter("nope"));
}

TEST(Animator, TriggerIsConsumedByOneTransition) {
  Rig r;
  r.anim->SetTrigger("Jump");
  EXPECT_TRUE(r.anim->GetBool("Jump"));
  r.anim->Update(0.1f);
  EXPECT_EQ(r.anim->currentState(), "Jumping");
  EXPECT_FALSE(r.anim->GetBool("Jump"));
  // Back to Ride after the clip; the spent trigger does not fire the jump again.
  for (int i = 0; i < 12; ++i) r.anim->Update(0.1f);
  // 12 steps of 0.1 s outlast the 1 s jump clip.
  EXPECT_EQ(r.anim->currentState(), "Ride");
  for (int i = 0; i < 5; ++i) r.anim->Update(0.1f);
  EXPECT_EQ(r.anim->currentState(), "Ride");
}

// The first three cases run for 3 s and meet the event at 0.5, 1.5 and 2.5 s. The single 2.2 s
// frame meets only 0.5 and 1.5, so it expects 2. Steps of 0.25 s land on 0.5 exactly, where the
// event must not count both for the step that ends there and for the one that starts there.
TEST(Animator, EventFiresOncePerPassEvenWhenAFrameStepsOverIt) {
  struct Case {
    const char* name;
    float dt;
    int frames;
    int expected;
  };
  // Ride loops every 1 s with an event at 0.5 s.
  for (const Case& c : {Case{"small steps", 0.01f, 300, 3}, Case{"step over the event", 0.3f, 10, 3},
                        Case{"lands exactly on it", 0.25f, 12, 3}, Case{"one frame of 2.2 passes", 2.2f, 1, 2}}) {
    Rig r;
    for (int i = 0; i < c.frames; ++i) r.anim->Update(c.dt);
    EXPECT_EQ(static_cast<int>(r.recv->calls.size()), c.expected) << c.name;
  }
}

TEST(Animator, EventAtTheEndOfAOneShotClipFiresOnce) {
  Rig r;
  std::vector<std::string> seen;
  r.anim->onEvent = [&](const std::string& state, const std::string& f) { seen.push_back(state + ":" + f); };
  r.anim->SetInteger("Stunt", 1);
  r.anim->Update(0.05f);  // into Flip
  // Flip cannot be entered again from here, so a second Done could only come from the same pass.
  r.anim->SetInteger("Stunt", 0);
  for (int i = 0; i < 7; ++i) r.anim->Update(0.7f);  // overshoots the 2 s end
  int done = 0;
  for (auto& s : seen) done += s == "Flip:Done";
  EXPECT_EQ(done, 1);
}

TEST(Animator, NegativeSpeedPlaysBackwardsAndPoseFollowsClip) {
  Rig r;
  r.anim->Update(0.5f);
  Node* arm = r.root->node().Find("Arm");
  EXPECT_NEAR(arm->localPosition().y, 0.5f, 1e-4f);
  r.anim->SetFloat("speed", -1.0f);
  // At speed -1 a 0.25 s step takes the clip from 0.5 back to 0.25, and the arm with it.
  r.anim->Update(0.25f);
  EXPECT_NEAR(arm->localPosition().y, 0.25f, 1e-4f);
  nlohmann::json j;
  r.anim->Describe(j);
  EXPECT_EQ(j["state"], "Ride");
  EXPECT_EQ(j["parameters"]["speed"], -1.0f);
}

TEST(Animator, CrossFadeBlendsTheTwoStates) {
  Rig r;
  auto ctrl = std::make_shared<AnimatorController>(*r.ctrl);
  // This is the transition from Ride to Flip, changed on a copy so that r.ctrl keeps its instant
  // one.
  ctrl->transitions[0].duration = 0.2f;
  r.anim->controller = ctrl;
  r.anim->Update(0.5f);  // Ride: arm at 0.5
  r.anim->SetInteger("Stunt", 1);
  // A step of zero starts the fade without moving either clip on, so the next 0.1 s is half of it.
  r.anim->Update(0.0f);  // into Flip with a 0.2 s fade
  r.anim->Update(0.1f);  // halfway: Ride (0.5, frozen-in-fade keeps playing at 0.6) and Flip (0.1)
  Node* arm = r.root->node().Find("Arm");
  // Strictly between Flip's 0.1 and Ride's 0.6, so neither state alone sets the pose; an even mix
  // would be 0.35.
  EXPECT_GT(arm->localPosition().y, 0.1f + 1e-3f);
  EXPECT_LT(arm->localPosition().y, 0.6f - 1e-3f);
  EXPECT_TRUE(r.anim->inTransition());
}

// The pose follows the clips of the controller now set: a new controller's tracks find
// their own nodes, and a node only the old one moved goes back to its rest pose.
TEST(Animator, ANewControllersClipsMoveTheirOwnNodes) {
  Rig r;
  Node* leg = &r.world.CreateObject("Leg", r.root).node();
  r.anim->Update(0.5f);
  Node* arm = r.root->node().Find("Arm");
  EXPECT_NEAR(arm->localPosition().y, 0.5f, 1e-4f);
  auto kick = std::make_shared<AnimClip>();
  kick->length = 1.0f;
  kick->loop = true;
  kick->PosKey("Leg", 0.0f, {0, 0, 0});
  kick->PosKey("Leg", 1.0f, {2, 0, 0});
  kick->PosKey("Arm/Missing", 0.0f, {9, 9, 9});  // no such node: left alone
  auto other = std::make_shared<AnimatorController>();
  other->AddState("Kick", kick);
  r.anim->controller = other;
  r.anim->Update(0.25f);
  EXPECT_EQ(r.anim->currentState(), "Kick");
  // A quarter of the 1 s clip that moves Leg from 0 to 2: 0.25 * 2 = 0.5.
  EXPECT_NEAR(leg->localPosition().x, 0.5f, 1e-4f);
  EXPECT_NEAR(arm->localPosition().y, 0.0f, 1e-4f);
  r.anim->controller = r.ctrl;  // back: the first controller's clip binds again
  r.anim->Update(0.5f);
  // Ride starts over when its controller comes back. Resuming from the earlier 0.5 s would have
  // reached the loop's end at 1 s instead.
  EXPECT_NEAR(arm->localPosition().y, 0.5f, 1e-4f);
  EXPECT_NEAR(leg->localPosition().x, 0.0f, 1e-4f);
}

}  // namespace
