#include "app/runtime.h"

#include <chrono>

#include "engine/ads/ad_overlay.h"
#include "engine/ads/admob_stand_in.h"
#include "engine/ads/pulse_ads_stand_in.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/physics_components.h"
#include "engine/render/null_render_device.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_system.h"
#include "engine/core/log.h"
#include "engine/store/data_dir.h"
#include "game/scenes/scenes.h"

namespace app {

namespace {
engine::AudioMode ToMode(AudioOutput o) {
  switch (o) {
    case AudioOutput::Device: return engine::AudioMode::Device;
    case AudioOutput::Loopback: return engine::AudioMode::Loopback;
    case AudioOutput::None: return engine::AudioMode::None;
  }
  return engine::AudioMode::None;
}
}  // namespace

Runtime::Runtime(const RuntimeOptions& options)
    : analytics([this] { return std::pair{world.clock().time, world.clock().realTime}; }),
      firebase([this] { return std::pair{world.clock().time, world.clock().realTime}; }) {
  if (options.inMemoryStore) {
    store = engine::SettingsStore::InMemory();
  } else {
    std::filesystem::path dir = options.dataDir.empty() ? engine::DefaultDataDir() : options.dataDir;
    if (options.writeLogFile) engine::log::OpenFile(dir / "stuntbike.log");
    auto opened = engine::SettingsStore::Open(dir / "settings.db");
    store = std::move(opened.store);
    if (!opened.message.empty()) storeMessage = opened.message;
  }
  world.random().Seed(options.seed ? options.seed
                                   : static_cast<std::uint64_t>(
                                         std::chrono::system_clock::now().time_since_epoch().count()));

  engine::AudioSettings audioSettings;
  audioSettings.mode = ToMode(options.audio);
  audioSettings.renderOnUpdate = options.audio == AudioOutput::Loopback;  // clips end on time
  audio = std::make_unique<engine::AudioSystem>(audioSettings);

  world.SetService<engine::SettingsStore>(store.get());
  world.SetService<engine::AnalyticsService>(&analytics);
  world.SetService<engine::LocalAnalytics>(&analytics);
  world.SetService<engine::FirebaseSdk>(&firebase);
  world.SetService<engine::FirebaseStandIn>(&firebase);
  world.SetService<engine::Device>(&deviceInfo);
  world.SetService<engine::InputRig>(&input);
  world.SetService<engine::DeviceClock>(&deviceClock);
  world.SetService<engine::AudioSystem>(audio.get());
  world.SetService<game::SoundMixers>(&mixers);
  engine::RenderDevice* device = options.renderDevice;
  if (!device) {
    nullDevice = std::make_unique<engine::NullRenderDevice>();
    device = nullDevice.get();
  }
  render = std::make_unique<engine::RenderScene>(world, *device);
  physics = std::make_unique<engine::PhysicsScene>(world);
  ui = std::make_unique<engine::UiSystem>(world);
  ui->SetScreenSize({1280, 720});  // headless runs lay out at the reference size

  world.AddHook(engine::Phase::FrameStart, [this](double) { input.BeginFrame(world.clock().realDeltaTime); });
  frameLoopQueue.Attach(world);
  firebase.Attach(world);
  adOverlay = std::make_unique<engine::AdOverlay>(world);
  admob = std::make_unique<engine::AdMobStandIn>(world, &deviceInfo, adOverlay.get(), &adActivity);
  pulseAds = std::make_unique<engine::PulseAdsStandIn>(world, &deviceInfo, adOverlay.get(), &adActivity);
  world.SetService<engine::FrameLoopQueue>(&frameLoopQueue);
  world.SetService<engine::AdActivity>(&adActivity);
  world.SetService<engine::AdOverlay>(adOverlay.get());
  world.SetService<engine::admob::MobileAds>(admob.get());
  world.SetService<engine::AdMobStandIn>(admob.get());
  world.SetService<engine::pulse::PulseAds>(pulseAds.get());
  world.SetService<engine::PulseAdsStandIn>(pulseAds.get());
  world.AddHook(engine::Phase::LateFrame, [this](double) { audio->Update(static_cast<float>(world.clock().realDeltaTime)); });

  if (options.registerScenes) game::RegisterScenes(world);
}

Runtime::~Runtime() {
  ui.reset();  // before the world's objects go
}

}  // namespace app
