#include "app/runtime.h"

#include <chrono>
#include <cstdint>
#include <optional>

#include "engine/ads/ad_activity.h"
#include "engine/ads/ad_overlay.h"
#include "engine/ads/admob_stand_in.h"
#include "engine/ads/frame_loop_queue.h"
#include "engine/ads/pulse_ads_stand_in.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/physics_scene.h"
#include "engine/render/null_render_device.h"
#include "engine/render/render_scene.h"
#include "engine/ui/ui_system.h"
#include "engine/core/log.h"
#include "engine/store/data_dir.h"
#include "game/ads/stand_in_setup.h"
#include "game/play/ride_replay.h"
#include "game/scenes/scenes.h"
#include "game/sound_library/sound_library.h"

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
    : analytics(world.Install<engine::LocalAnalytics>(
          [this] { return std::pair{world.clock().time, world.clock().realTime}; })),
      firebase(world.Install<engine::FirebaseStandIn>(
          [this] { return std::pair{world.clock().time, world.clock().realTime}; })),
      deviceInfo(world.Install<engine::Device>()),
      input(world.Install<engine::InputRig>()),
      deviceClock(world.Install<engine::DeviceClock>()),
      recordedDevices(world.Install<engine::RecordingDeviceServices>()),
      lifecycle(world.Install<engine::AppLifecycle>()),
      mixers(world.Install<game::SoundMixers>()) {
  world.Install<game::content::ContentLibrary>(options.content, options.loadedContent);
  devices = &recordedDevices;
  if (options.devices) {
    devices = options.devices;
    devicesHandle_ = world.Provide<engine::DeviceServices>(devices);
  } else {
    world.Alias<engine::DeviceServices>(recordedDevices);
  }
  world.Alias<engine::AnalyticsService>(analytics);
  world.Alias<engine::FirebaseSdk>(firebase);
  firebase.Attach(world);
  std::unique_ptr<engine::SettingsStore> opened;
  if (options.inMemoryStore) {
    opened = engine::SettingsStore::InMemory();
  } else {
    std::filesystem::path dir = options.dataDir.empty() ? engine::DefaultDataDir() : options.dataDir;
    // With what was said before the folder was known: the command line's and the content's lines.
    if (options.writeLogFile) engine::log::OpenFile(dir / "stuntbike.log", true);
    // The clips, synthesised once into the data folder's cache, in the background.
    if (options.soundCache)
      world.Install<game::SoundClips>(
          game::StartSoundLibrary(0, game::SoundCacheDir(dir), true, options.keepSoundSamples));
    world.Install<game::ReplayFolder>(game::ReplayFolder{dir / "replays"});
    auto result = engine::SettingsStore::Open(dir / "settings.db");
    opened = std::move(result.store);
    if (!result.message.empty()) storeMessage = result.message;
  }
  if (!world.service<game::SoundClips>()) world.Install<game::SoundClips>();  // the shared library
  store = &world.Install(std::move(opened));
  // The player may not come back (a phone kills background apps): make every write so far
  // durable before anything else reacts.
  lifecycle.AddListener([this](bool focused) {
    if (!focused) store->Flush();
  });
  world.random().Seed(options.seed ? options.seed
                                   : static_cast<std::uint64_t>(
                                         std::chrono::system_clock::now().time_since_epoch().count()));

  engine::AudioSettings audioSettings;
  audioSettings.mode = ToMode(options.audio);
  audioSettings.renderOnUpdate = options.audio == AudioOutput::Loopback;  // clips end on time
  audio = &world.Install<engine::AudioSystem>(audioSettings);

  engine::RenderDevice* device = options.renderDevice;  // the caller's outlives the runtime
  if (!device) device = nullDevice = &world.Install<engine::NullRenderDevice>();
  render = &world.Install<engine::RenderScene>(world, *device);
  physics = &world.Install<engine::PhysicsScene>(world);
  ui = &world.Install<engine::UiSystem>(world);
  screenEffects = &world.Install<engine::ScreenEffects>(world);
  ui->SetScreenSize({1280, 720});  // headless runs lay out at the reference size
  // Nothing draws the interface: its pictures keep their layout but are not painted.
  if (!options.renderDevice) ui->sprites().SetPainting(false);

  // The ad networks call back through the frame-loop queue and draw over the interface.
  world.Install<engine::FrameLoopQueue>().Attach(world);
  adActivity = &world.Install<engine::AdActivity>();
  adOverlay = &world.Install<engine::AdOverlay>(world);
  admob = &world.Install<engine::AdMobStandIn>(world, &deviceInfo, adOverlay, adActivity);
  world.Alias<engine::admob::MobileAds>(*admob);
  pulseAds = &world.Install<engine::PulseAdsStandIn>(world, &deviceInfo, adOverlay, adActivity);
  world.Alias<engine::pulse::PulseAds>(*pulseAds);
  game::ApplyStandInSettings(world);  // the settings file's "standIns" section

  inputHook_ = world.AddHook(engine::Phase::FrameStart, engine::HookOrder::InputFrame, [this](double) { input.BeginFrame(world.clock().realDeltaTime); });
  // The settings panel's "Quality" step (0 low, 1 medium, 2 high) sets what the renderer
  // does; before any choice is stored the renderer does everything.
  // Read again only after a write to the store (a read is a database query).
  qualityHook_ = world.AddHook(engine::Phase::FrameStart, engine::HookOrder::RenderQuality, [this, seen = std::optional<std::uint64_t>()](double) mutable {
    if (seen == store->Writes()) return;
    seen = store->Writes();
    render->quality = engine::RenderQuality::ForStep(store->GetInt("Quality", 2));
  });
  audioHook_ = world.AddHook(engine::Phase::LateFrame, engine::HookOrder::Audio,
                             [this](double) { audio->Update(static_cast<float>(world.clock().realDeltaTime)); });

  if (options.registerScenes) game::RegisterScenes(world);
}

Runtime::~Runtime() = default;

}  // namespace app
