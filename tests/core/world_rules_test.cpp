// The world's rules for game code: deferral, owned services and hooks, class-wide
// instances per world, programming-error checks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"

using namespace engine;

namespace {

std::vector<std::string> g_log;

struct Probe : Component {
  std::string id;
  explicit Probe(std::string i) : id(std::move(i)) {}
  void OnEnable() override { g_log.push_back(id + ".enable"); }
  void OnStart() override { g_log.push_back(id + ".start"); }
  void OnPhysicsStep() override { g_log.push_back(id + ".physics"); }
  void OnFrame() override { g_log.push_back(id + ".frame"); }
  void OnLateFrame() override { g_log.push_back(id + ".late"); }
  void OnDestroy() override { g_log.push_back(id + ".destroy"); }
};

TEST(WorldRules, AnObjectMarkedForDestructionGetsNoFurtherCalls) {
  struct Killer : Component {
    void OnFrame() override { object().Destroy(); }
  };
  g_log.clear();
  World w;
  w.Build("O", [](Object& o) {
    o.AddComponent<Killer>();
    o.AddComponent<Probe>("p");
  });
  w.Frame(0.02);
  // Started and stepped, but after the killer's OnFrame: no frame, late frame or more.
  EXPECT_EQ(g_log, (std::vector<std::string>{"p.enable", "p.start", "p.physics", "p.destroy"}));
  EXPECT_EQ(w.objectCount(), 0u);
}

struct Single : Component {
  static WorldInstance<Single> instance;
  int value = 0;
  void OnCreate() override { ClaimInstance(instance, this); }
};
WorldInstance<Single> Single::instance;

TEST(WorldRules, ALaterCopyThatDestroysItselfRunsNoneOfItsStartUp) {
  g_log.clear();
  World w;
  w.Build("First", [](Object& o) { o.AddComponent<Single>(); });
  w.Build("Copy", [](Object& o) {
    o.AddComponent<Single>();
    o.AddComponent<Probe>("copy");
  });
  w.Frame(0.02);
  EXPECT_EQ(g_log, std::vector<std::string>{});
  EXPECT_EQ(w.Find("Copy"), nullptr);
}

TEST(WorldRules, AnInstanceOnItsWayOutLeavesThePlaceToTheNextCopy) {
  World w;
  w.Build("Old", [](Object& o) { o.AddComponent<Single>().value = 1; });
  w.Build("Swap", [&](Object&) {
    w.Find("Old")->Destroy();  // freed when this build ends
    w.Build("New", [](Object& o) { o.AddComponent<Single>().value = 2; });
  });
  ASSERT_TRUE(Single::instance);
  EXPECT_EQ(Single::instance->value, 2);
  EXPECT_NE(w.Find("New"), nullptr);
}

TEST(WorldRules, ClassWideInstancesArePerWorld) {
  auto a = std::make_unique<World>();
  a->Build("State", [](Object& o) { o.AddComponent<Single>().value = 1; });
  World b;  // the newest world: reads outside any frame go to it
  b.Build("State", [](Object& o) { o.AddComponent<Single>().value = 2; });
  ASSERT_TRUE(Single::instance.in(*a));
  ASSERT_TRUE(Single::instance.in(b));
  EXPECT_EQ(Single::instance.in(*a)->value, 1);  // neither destroyed the other's
  EXPECT_EQ(Single::instance->value, 2);
  int seenInA = 0;
  struct Reader : Component {
    int* seen = nullptr;
    void OnFrame() override { *seen = Single::instance ? Single::instance->value : -1; }
  };
  a->Build("Reader", [&](Object& o) { o.AddComponent<Reader>().seen = &seenInA; });
  a->Frame(0.02);
  EXPECT_EQ(seenInA, 1);  // code running in a world reads that world's instance
  a.reset();
  EXPECT_EQ(Single::instance->value, 2);
}

TEST(WorldRules, EveryDestroyedObjectGetsItsOnDestroyHoweverLongTheChain) {
  // Each OnDestroy destroys the next object: every pass of the destroy loop finds more.
  struct Chain : Component {
    std::string id;
    WeakRef<Object> next;
    void OnDestroy() override {
      g_log.push_back(id + ".destroy");
      if (next) next->Destroy();
    }
  };
  g_log.clear();
  World w;
  std::vector<Chain*> links;
  for (int i = 0; i < 4; ++i)
    w.Build("L" + std::to_string(i), [&](Object& o) {
      auto& c = o.AddComponent<Chain>();
      c.id = std::to_string(i);
      links.push_back(&c);
    });
  for (int i = 0; i + 1 < 4; ++i) links[static_cast<std::size_t>(i)]->next = &links[static_cast<std::size_t>(i) + 1]->object();
  links[0]->object().Destroy();
  EXPECT_EQ(g_log, (std::vector<std::string>{"0.destroy", "1.destroy", "2.destroy", "3.destroy"}));
  EXPECT_EQ(w.objectCount(), 0u);
}

// Engine systems call into game code through Object::ForEachActive: the code called may
// add components to the object (not visited this time) or disable later ones (skipped).
TEST(WorldRules, ComponentLoopsSurviveTheCodeTheyCall) {
  struct Receiver {
    virtual ~Receiver() = default;
    virtual void Hear() = 0;
  };
  struct Ear : Component, Receiver {
    int heard = 0;
    Ear* silence = nullptr;
    void Hear() override {
      ++heard;
      for (int i = 0; i < 16; ++i) object().AddComponent<Ear>();
      if (silence) silence->SetEnabled(false);
    }
  };
  World w;
  Ear* first = nullptr;
  Ear* second = nullptr;
  Object& o = w.Build("O", [&](Object& obj) {
    first = &obj.AddComponent<Ear>();
    second = &obj.AddComponent<Ear>();
  });
  first->silence = second;
  int visited = 0;
  o.ForEachActive<Receiver>([&](Receiver& r) {
    ++visited;
    r.Hear();
  });
  EXPECT_EQ(visited, 1);
  EXPECT_EQ(first->heard, 1);
  EXPECT_EQ(second->heard, 0);
  EXPECT_EQ(o.components().size(), 2u + 16u);
}

TEST(WorldRules, HooksLastAsLongAsTheirHandlesAndSurviveChangesWhileRunning) {
  World w;
  std::vector<std::string> calls;
  HookHandle late;
  HookHandle first = w.AddHook(Phase::LateFrame, HookOrder::Test, [&](double) {
    calls.push_back("first");
    if (!late) late = w.AddHook(Phase::LateFrame, HookOrder::Test, [&](double) { calls.push_back("late"); });
  });
  HookHandle second = w.AddHook(Phase::LateFrame, HookOrder::Test, [&](double) {
    calls.push_back("second");
    first.reset();  // removes a hook of the running phase
  });
  w.Frame(0.02);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));  // the added one waits
  calls.clear();
  w.Frame(0.02);
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "late"}));
  calls.clear();
  { HookHandle gone = std::move(second); }
  w.Frame(0.02);
  EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
}

// Inside a phase hooks run by their key, whatever order the systems were made in;
// hooks of one key run in the order they were added, and one added mid-phase waits.
TEST(WorldRules, HooksRunByTheirKeyThenInAddOrder) {
  World w;
  std::vector<std::string> calls;
  std::vector<HookHandle> hooks;
  auto add = [&](HookOrder order, std::string name) {
    hooks.push_back(w.AddHook(Phase::LateFrame, order, [&calls, name](double) { calls.push_back(name); }));
  };
  add(HookOrder::Test, "test 1");
  add(HookOrder::Audio, "audio");
  add(HookOrder::AdMob, "admob");
  add(HookOrder::Test, "test 2");
  add(HookOrder::AnalyticsSdk, "analytics");
  add(HookOrder::AdOverlay, "overlay");
  hooks.push_back(w.AddHook(Phase::LateFrame, HookOrder::Audio, [&](double) {
    calls.push_back("audio 2");
    if (hooks.size() == 7) add(HookOrder::AnalyticsSdk, "analytics 2");
  }));
  w.Frame(0.02);
  EXPECT_EQ(calls, (std::vector<std::string>{"analytics", "overlay", "admob", "audio", "audio 2", "test 1", "test 2"}));
  calls.clear();
  w.Frame(0.02);
  EXPECT_EQ(calls, (std::vector<std::string>{"analytics", "analytics 2", "overlay", "admob", "audio", "audio 2",
                                             "test 1", "test 2"}));
}

// A hook withdrawn while its phase runs (by itself, or before its turn) is skipped and
// goes once the phase is over; the hooks of the next phase still run.
TEST(WorldRules, HooksWithdrawnWhileTheirPhaseRunsAreSkippedAndGo) {
  World w;
  std::vector<std::string> calls;
  HookHandle self, later;
  self = w.AddHook(Phase::LateFrame, HookOrder::Test, [&](double) {
    calls.push_back("self");
    self.reset();  // its own entry: it is still running
  });
  HookHandle remover = w.AddHook(Phase::LateFrame, HookOrder::Test, [&](double) {
    calls.push_back("remover");
    later.reset();
  });
  later = w.AddHook(Phase::LateFrame, HookOrder::Test, [&](double) { calls.push_back("later"); });
  HookHandle end = w.AddHook(Phase::FrameEnd, HookOrder::Test, [&](double) { calls.push_back("end"); });
  w.Frame(0.02);
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "remover", "end"}));
  EXPECT_FALSE(self);
  EXPECT_FALSE(later);
  calls.clear();
  w.Frame(0.02);
  EXPECT_EQ(calls, (std::vector<std::string>{"remover", "end"}));
}

TEST(WorldRules, InstalledServicesEndAfterTheObjectsNewestFirst) {
  std::vector<std::string> ends;
  struct Service {
    std::vector<std::string>* ends;
    std::string name;
    ~Service() { ends->push_back(name); }
  };
  struct Older : Service {};
  struct Newer : Service {};
  struct User : Component {
    std::vector<std::string>* ends = nullptr;
    void OnDestroy() override { ends->push_back(world().service<Older>() ? "object saw the service" : "object alone"); }
  };
  {
    World w;
    w.Install<Older>(Older{{&ends, "older"}});
    w.Install<Newer>(Newer{{&ends, "newer"}});
    w.Build("U", [&](Object& o) { o.AddComponent<User>().ends = &ends; });
    ends.clear();  // the moved-from temporaries
  }
  EXPECT_EQ(ends, (std::vector<std::string>{"object saw the service", "newer", "older"}));
}

TEST(WorldRules, AProvidedServiceIsWithdrawnWithItsHandle) {
  World w;
  int service = 7;
  {
    ServiceHandle handle = w.Provide<int>(&service);
    EXPECT_EQ(w.service<int>(), &service);
  }
  EXPECT_EQ(w.service<int>(), nullptr);
  // A handle that outlives its world does nothing.
  auto other = std::make_unique<World>();
  ServiceHandle late = other->Provide<int>(&service);
  other.reset();
  EXPECT_FALSE(late);
}

#if STUNT_CHECKS
TEST(WorldRulesDeathTest, AComponentUsedAfterItsOnDestroyStopsTheGame) {
  struct Kept : Component {};
  struct Late : Component {
    Kept** kept = nullptr;
    void OnDestroy() override { (*kept)->SetEnabled(false); }  // K's OnDestroy ran first
  };
  EXPECT_DEATH(
      {
        World w;
        Kept* kept = nullptr;
        w.Build("K", [&](Object& o) { kept = &o.AddComponent<Kept>(); });
        w.Build("L", [&](Object& o) { o.AddComponent<Late>().kept = &kept; });
        w.Build("Scope", [&](Object&) {  // both go in one destroy pass, K first
          w.Find("K")->Destroy();
          w.Find("L")->Destroy();
        });
      },
      "programming error: a destroyed component was enabled or disabled");
}
#endif

}  // namespace
