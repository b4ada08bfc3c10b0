/*
 * Drives small worlds through builds, frames and scene loads and checks what game code can
 * observe: the order of life-cycle calls, when a destroyed object is really gone, which scene is
 * current and how many physics steps ran. Components write their calls to one shared record or set
 * a field the test reads afterwards, and weak references and object counts show what was freed.
 * Timing is the recurring theme: outside a build or frame a change takes effect at once, while
 * inside one a destruction waits, and a scene load waits for the end of a frame. The last tests
 * cover event listeners and the seeded random source without a world.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_event.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// Shared by the tests of this file, so a test that compares it clears it first; otherwise calls
// from an earlier world would be counted too.
std::vector<std::string> g_calls;

struct Probe : Component {
  std::string id;
  explicit Probe(std::string i = "p") : id(std::move(i)) {}
  void OnCreate() override { g_calls.push_back(id + ".create"); }
  void OnEnable() override { g_calls.push_back(id + ".enable"); }
  void OnStart() override { g_calls.push_back(id + ".start"); }
  void OnPhysicsStep() override { g_calls.push_back(id + ".physics"); }
  void OnFrame() override { g_calls.push_back(id + ".frame"); }
  void OnLateFrame() override { g_calls.push_back(id + ".late"); }
  void OnDisable() override { g_calls.push_back(id + ".disable"); }
  void OnDestroy() override { g_calls.push_back(id + ".destroy"); }
};

// A later copy finds the place taken when its OnCreate claims it, and destroys its own object. The
// instance is static, so it is reached through the class and not through a world.
struct Single : Component {
  static WorldInstance<Single> instance;
  int value = 0;
  void OnCreate() override { ClaimInstance(instance, this); }
};
WorldInstance<Single> Single::instance;

// Creation and enabling happen before Build returns; OnStart waits for the first frame. The frame
// lasts 0.02 s, exactly one physics step, so the physics call appears once, between start and
// frame.
TEST(World, LifecycleOrderWithinOneFrame) {
  g_calls.clear();
  World w;
  w.Build("A", [](Object& o) { o.AddComponent<Probe>("a"); });
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.create", "a.enable"}));
  g_calls.clear();
  w.Frame(0.02);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.start", "a.physics", "a.frame", "a.late"}));
}

TEST(World, BuildSetsFieldsBeforeCreate) {
  struct Reader : Component {
    int field = 0;
    // Tells three outcomes apart: -1 if OnCreate never ran, 0 if it ran inside AddComponent before
    // the field was set, 7 if it ran after the build function.
    int seen = -1;
    void OnCreate() override { seen = field; }
  };
  World w;
  Reader* r = nullptr;
  w.Build("A", [&](Object& o) {
    r = &o.AddComponent<Reader>();
    r->field = 7;
  });
  EXPECT_EQ(r->seen, 7);
}

// Disabling inside the build comes before the first enable, so neither an enable nor a disable is
// recorded. OnStart is put off as well, until the first frame after enabling.
TEST(World, DisabledComponentGetsCreateButNoFramesUntilEnabled) {
  g_calls.clear();
  World w;
  Probe* p = nullptr;
  w.Build("A", [&](Object& o) {
    p = &o.AddComponent<Probe>("a");
    p->SetEnabled(false);
  });
  w.Frame(0.02);
  EXPECT_EQ(g_calls, std::vector<std::string>{"a.create"});
  g_calls.clear();
  p->SetEnabled(true);
  w.Frame(0.02);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.enable", "a.start", "a.physics", "a.frame", "a.late"}));
}

// Unlike a disabled component, one on an inactive object does not even get OnCreate. Deactivating
// later only disables it; it is not destroyed.
TEST(World, InactiveObjectIsCreatedWhenFirstActivated) {
  g_calls.clear();
  World w;
  Object& o = w.Build("A", [](Object& obj) {
    obj.AddComponent<Probe>("a");
    obj.SetActive(false);
  });
  EXPECT_TRUE(g_calls.empty());
  o.SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.create", "a.enable"}));
  g_calls.clear();
  o.SetActive(false);
  EXPECT_EQ(g_calls, std::vector<std::string>{"a.disable"});
}

// No frame or build is running, so Destroy frees before it returns. It takes the child and the
// child's component along, which is why all three references read empty.
TEST(World, WeakReferenceReadsEmptyAfterDestroy) {
  World w;
  Object& o = w.CreateObject("A");
  Object& child = w.CreateObject("B", &o);
  WeakRef<Object> ref(&o);
  WeakRef<Object> childRef(&child);
  WeakRef<Probe> comp(&child.AddComponent<Probe>());
  o.Destroy();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(comp);
  EXPECT_EQ(w.objectCount(), 0u);
}

TEST(World, DestroyDuringFrameIsDeferredToFrameEnd) {
  struct Killer : Component {
    WeakRef<Object> victim;
    bool sawAliveAfterDestroy = false;
    void OnFrame() override {
      if (victim) {
        victim->Destroy();
        // Read right after Destroy in the same hook: the reference must still give the object,
        // because inside a frame it is only marked.
        sawAliveAfterDestroy = victim.get() != nullptr;
      }
    }
  };
  World w;
  Object& victim = w.CreateObject("Victim");
  auto& k = w.CreateObject("K").AddComponent<Killer>();
  k.victim = &victim;
  w.Frame(0.02);
  EXPECT_TRUE(k.sawAliveAfterDestroy);
  EXPECT_FALSE(k.victim);
  // Only K is left, so reading k after the frame is valid.
  EXPECT_EQ(w.objectCount(), 1u);
}

// Many children of a parent that stays go in one frame: the rest keep their order.
TEST(World, DestroyedChildrenLeaveTheirSurvivingParentInOrder) {
  World w;
  Object& parent = w.CreateObject("Parent");
  std::vector<Object*> kids;
  for (int i = 0; i < 10; ++i) kids.push_back(&w.CreateObject("Kid" + std::to_string(i), &parent));
  // Hangs below Kid4 to show that a destroyed child takes its own children along.
  WeakRef<Object> grandchild(&w.CreateObject("Grandchild", kids[4]));
  // Destroys from inside a frame so that the first, a middle and the last child leave together at
  // its end and not one by one.
  HookHandle hook = w.AddHook(Phase::Input, HookOrder::Test, [&](double) {
    for (int i : {0, 4, 9}) kids[static_cast<std::size_t>(i)]->Destroy();
  });
  w.Frame(1.0 / 60.0);
  hook.reset();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < parent.childCount(); ++i) names.push_back(parent.child(i)->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Kid1", "Kid2", "Kid3", "Kid5", "Kid6", "Kid7", "Kid8"}));
  EXPECT_FALSE(grandchild);
  // Of 12 objects (parent, ten kids, grandchild) four go: three kids and the grandchild.
  EXPECT_EQ(w.objectCount(), 8u);
}

TEST(World, AComponentThatDestroysItsObjectInAHookIsFreedOnlyAfterTheHook) {
  struct SelfDestroyer : Component {
    bool* seen = nullptr;
    void OnCreate() override {
      object().Destroy();
      *seen = alive() && object().destroying();  // still here, only marked
    }
  };
  World w;
  bool seen = false;
  WeakRef<Object> ref;
  w.Build("Doomed", [&](Object& o) {
    o.AddComponent<SelfDestroyer>().seen = &seen;
    // Taken inside the build function, because the object is already freed when Build returns.
    ref = &o;
  });
  EXPECT_TRUE(seen);
  EXPECT_FALSE(ref);  // gone once the build is over
  EXPECT_EQ(w.objectCount(), 0u);
}

TEST(World, FirstInstanceStaysLaterCopyDestroysItself) {
  World w;
  w.RegisterScene(1, "menu", [](World& world) {
    world.Build("State", [](Object& o) { o.AddComponent<Single>().value = 1; });
  });
  w.RegisterScene(2, "play", [](World& world) {
    world.Build("State", [](Object& o) { o.AddComponent<Single>().value = 2; });
    world.CreateObject("Level");
  });
  w.LoadScene(1);
  EXPECT_EQ(w.activeSceneIndex(), -1);  // a load waits for the end of a frame
  w.Frame(0.02);
  ASSERT_TRUE(Single::instance);
  // A value neither scene builds: 1 later would mean the object was rebuilt, 2 that the copy from
  // scene 2 took its place.
  Single::instance->value = 42;
  w.LoadScene(2);
  w.Frame(0.02);
  ASSERT_TRUE(Single::instance);
  EXPECT_EQ(Single::instance->value, 42);
  EXPECT_EQ(w.activeSceneIndex(), 2);
  EXPECT_NE(w.Find("Level"), nullptr);
  EXPECT_EQ(w.roots().size(), 2u);  // the surviving State and Level
}

TEST(World, BackgroundLoadReportsProgressThenSwitches) {
  World w;
  w.RegisterScene(0, "a", [](World& world) { world.CreateObject("A"); });
  w.RegisterScene(2, "b", [](World& world) { world.CreateObject("B"); });
  w.LoadScene(0);
  w.Frame(0.02);
  auto load = w.LoadSceneInBackground(2);
  float last = -1;
  int frames = 0;
  // Progress may stand still but not fall; starting from -1 lets the first reading pass. The limit
  // of ten frames ends the loop if the load never finishes.
  while (!load->isDone && frames < 10) {
    EXPECT_GE(load->progress, last);
    last = load->progress;
    w.Frame(0.02);
    ++frames;
  }
  EXPECT_TRUE(load->isDone);
  // A load completed by the very first frame would leave this at 1 and fail.
  EXPECT_GT(frames, 1);
  EXPECT_EQ(w.activeSceneIndex(), 2);
  EXPECT_EQ(w.Find("A"), nullptr);
  EXPECT_NE(w.Find("B"), nullptr);
}

TEST(World, UnknownSceneIsReportedAndIgnored) {
  // Quiet is a global switch, so it is turned off again at the end; the line can still be read
  // back through Tail.
  log::SetQuiet(true);
  World w;
  w.RegisterScene(0, "a", [](World& world) { world.CreateObject("A"); });
  w.LoadScene(0);
  w.Frame(0.02);
  w.LoadScene(9);
  w.Frame(0.02);
  EXPECT_EQ(w.activeSceneIndex(), 0);
  EXPECT_NE(w.Find("A"), nullptr);
  EXPECT_NE(log::Tail(1).front().find("scene 9"), std::string::npos);
  log::SetQuiet(false);
}

TEST(World, PhysicsStepsFollowGameTimeWithStallCap) {
  struct Case {
    double frame;
    double scale;
    int frames;
    int expectedSteps;
  };
  // Expected steps are game time divided by 0.02 s, whole steps only. At 1/60 s a frame is shorter
  // than a step, so time carries over: 60 frames make 1 s and 50 steps. The stall gives 0.25 /
  // 0.02 = 12.5, so 12; the huge scale gives 64 in each of two frames.
  const Case cases[] = {
      {0.02, 1.0, 50, 50},   // one step a frame
      {1.0 / 60, 1.0, 60, 50},
      {0.1, 1.0, 10, 50},    // five steps a frame
      {0.02, 0.0, 50, 0},    // paused
      {0.02, 1.2, 50, 60},   // nitro speed-up
      {30.0, 1.0, 1, 12},    // a 30 s stall counts as 0.25 s
      {0.02, 1e30, 2, 128},  // a huge scale: the per-frame cap, and the frame returns
      {0.02, -5.0, 50, 0},   // negative, NaN and infinite scales stop game time
      {0.02, std::nan(""), 50, 0},
      {0.02, INFINITY, 50, 0},
  };
  for (const Case& c : cases) {
    // A new world for each row, so that time left over from one case cannot add a step to the
    // next.
    World w;
    int steps = 0;
    auto hook = w.AddHook(Phase::PhysicsStep, HookOrder::Test, [&](double dt) {
      // The step length stays fixed whatever the frame length or time scale; only the number of
      // steps changes.
      EXPECT_DOUBLE_EQ(dt, 0.02);
      ++steps;
    });
    w.SetTimeScale(c.scale);
    for (int i = 0; i < c.frames; ++i) w.Frame(c.frame);
    EXPECT_EQ(steps, c.expectedSteps) << "frame " << c.frame << " scale " << c.scale;
  }
}

TEST(World, FindByPathAndObjectPath) {
  World w;
  Object& canvas = w.CreateObject("Canvas");
  Object& panel = w.CreateObject("Panel", &canvas);
  Object& button = w.CreateObject("Play", &panel);
  EXPECT_EQ(w.Find("Canvas/Panel/Play"), &button);
  // A path whose last part is missing gives null, not the deepest object that did match.
  EXPECT_EQ(w.Find("Canvas/Nope"), nullptr);
  EXPECT_EQ(button.Path(), "Canvas/Panel/Play");
  EXPECT_EQ(canvas.child(0), &panel);
}

TEST(World, TemplatesInstantiateIndependentCopies) {
  World w;
  // The build function reaches the world through the root it is given, so the template itself is
  // tied to none.
  Template bike{"Bike", [](Object& root) {
    Object& wheel = root.world().CreateObject("Wheel", &root);
    wheel.node().SetLocalPosition({0, 0, 1});
  }};
  Object& a = w.Instantiate(bike, {5, 0, 0}, glm::quat(1, 0, 0, 0));
  Object& b = w.Instantiate(bike, {-5, 0, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_NE(&a, &b);
  // The wheel has no x offset of its own, so its world x is that of its root. The search starts at
  // each copy, since both have a child of this name.
  EXPECT_FLOAT_EQ(a.Find("Wheel")->node().position().x, 5.0f);
  EXPECT_FLOAT_EQ(b.Find("Wheel")->node().position().x, -5.0f);
}

TEST(SceneEventTest, InvokeAddReplace) {
  SceneEvent e;
  int a = 0;
  int b = 0;
  e.AddListener([&] { ++a; });
  e.AddListener([&] { ++a; });
  e.Invoke();
  EXPECT_EQ(a, 2);
  // Drops both earlier listeners: the next Invoke leaves a at 2 and raises only b.
  e.Replace([&] { ++b; });
  e.Invoke();
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}

TEST(RandomTest, SeedFixesTheSequence) {
  Random a(7);
  Random b(7);
  for (int i = 0; i < 100; ++i) {
    int x = a.Range(1, 3);
    EXPECT_EQ(x, b.Range(1, 3));
    // The upper bound is exclusive, so Range(1, 3) gives 1 or 2; an empty range such as (4, 4)
    // returns its lower bound.
    EXPECT_TRUE(x == 1 || x == 2);
  }
  EXPECT_EQ(a.Range(4, 4), 4);
}

}  // namespace
