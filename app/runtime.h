#pragma once
// Everything one running game owns: the world and the services its components use.
// The windowed runner, the headless runner and the scene tests all start from this.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/core/world.h"
#include "engine/input/input_rig.h"
#include "engine/ads/ad_activity.h"
#include "engine/ads/frame_loop_queue.h"
#include "engine/platform/analytics.h"
#include "engine/platform/device.h"
#include "engine/platform/firebase.h"
#include "engine/platform/device_clock.h"
#include "engine/store/settings_store.h"
#include "game/state/sound_mixers.h"

namespace engine {
class AudioSystem;
class PhysicsScene;
class RenderDevice;
class RenderScene;
class NullRenderDevice;
class UiSystem;
class AdOverlay;
class AdMobStandIn;
class PulseAdsStandIn;
}  // namespace engine

namespace app {

enum class AudioOutput { Device, Loopback, None };

struct RuntimeOptions {
  // Folder of the settings store and the log; empty: the user's data folder.
  std::filesystem::path dataDir;
  bool inMemoryStore = false;  // tests: nothing touches the disk
  AudioOutput audio = AudioOutput::Device;
  std::uint64_t seed = 0;      // 0: seeded from the device clock
  bool registerScenes = true;
  bool writeLogFile = true;
  // Where the scene is drawn; null: a device that draws nothing (headless, tests).
  engine::RenderDevice* renderDevice = nullptr;
};

class Runtime {
public:
  explicit Runtime(const RuntimeOptions& options);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Services first, the world last: the world (and every component) ends before them.
  std::unique_ptr<engine::SettingsStore> store;
  engine::LocalAnalytics analytics;
  engine::FirebaseStandIn firebase;  // the second analytics sink's SDK
  engine::Device deviceInfo;  // model, API level, memory, connection (settings)
  // The ad networks (stand-ins), what they draw, and the queue their callbacks use.
  engine::FrameLoopQueue frameLoopQueue;
  engine::AdActivity adActivity;
  std::unique_ptr<engine::AdOverlay> adOverlay;
  std::unique_ptr<engine::AdMobStandIn> admob;
  std::unique_ptr<engine::PulseAdsStandIn> pulseAds;
  engine::InputRig input;
  engine::DeviceClock deviceClock;
  std::unique_ptr<engine::AudioSystem> audio;
  game::SoundMixers mixers;
  std::unique_ptr<engine::NullRenderDevice> nullDevice;
  std::unique_ptr<engine::RenderScene> render;
  std::unique_ptr<engine::PhysicsScene> physics;
  engine::World world;
  // After the world: the interface ends before the objects it lays out.
  std::unique_ptr<engine::UiSystem> ui;

  // Set when the store file was unusable and was set aside (shown by the runner).
  std::optional<std::string> storeMessage;
};

}  // namespace app
