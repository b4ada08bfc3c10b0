#pragma once
// Everything one running game owns: the world and the services its components use.
// The windowed runner, the headless runner and the scene tests all start from this.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/core/hook_handle.h"
#include "engine/core/world.h"
#include "engine/fx/screen_effects.h"
#include "engine/input/input_rig.h"
#include "engine/platform/analytics.h"
#include "engine/platform/device.h"
#include "engine/platform/firebase.h"
#include "engine/platform/app_lifecycle.h"
#include "engine/platform/device_clock.h"
#include "engine/platform/device_services.h"
#include "engine/store/settings_store.h"
#include "game/content/content_library.h"
#include "game/state/sound_mixers.h"

namespace engine {
class AudioSystem;
class PhysicsScene;
class RenderDevice;
class RenderScene;
class NullRenderDevice;
class UiSystem;
class AdOverlay;
class AdActivity;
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
  // Synthesised sound clips kept in the data folder (the browser build makes them anew).
  bool soundCache = true;
  // Where the scene is drawn; null: a device that draws nothing (headless, tests).
  engine::RenderDevice* renderDevice = nullptr;
  // Browser, vibration, screen and quit; null: the recording stand-in (no browser opens).
  engine::DeviceServices* devices = nullptr;
  // The content the world runs on (its ContentLibrary service): the folders, and the set
  // when the caller has loaded it already (null: loaded on first use).
  game::content::ContentOptions content;
  // The clips' samples, or only their lengths for a run that plays nothing (headless,
  // not recording). With a data folder and soundCache the world makes its own clips,
  // cached there; otherwise it plays the process's shared library.
  bool keepSoundSamples = true;
  std::shared_ptr<const game::content::ContentSet> loadedContent;
};

class Runtime {
public:
  explicit Runtime(const RuntimeOptions& options);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The world first: it installs and owns every service below and ends them after its
  // objects (newest first). The members are views of those services.
  engine::World world;
  engine::SettingsStore* store = nullptr;
  engine::LocalAnalytics& analytics;
  engine::FirebaseStandIn& firebase;  // the second analytics sink's SDK
  engine::Device& deviceInfo;          // model, API level, memory, connection (settings)
  engine::InputRig& input;
  engine::DeviceClock& deviceClock;
  engine::RecordingDeviceServices& recordedDevices;  // used unless the options name others
  engine::DeviceServices* devices = nullptr;
  // Focus and minimise as the runner reports them; losing focus flushes the store.
  engine::AppLifecycle& lifecycle;
  engine::AudioSystem* audio = nullptr;
  game::SoundMixers& mixers;
  engine::NullRenderDevice* nullDevice = nullptr;  // when no render device was given
  engine::RenderScene* render = nullptr;
  engine::PhysicsScene* physics = nullptr;
  engine::UiSystem* ui = nullptr;
  engine::ScreenEffects* screenEffects = nullptr;  // full-screen filters the renderer applies
  // The ad networks (stand-ins), what they draw and what they did.
  engine::AdActivity* adActivity = nullptr;
  engine::AdOverlay* adOverlay = nullptr;
  engine::AdMobStandIn* admob = nullptr;
  engine::PulseAdsStandIn* pulseAds = nullptr;

  // Set when the store file was unusable and was set aside (shown by the runner).
  std::optional<std::string> storeMessage;

private:
  engine::HookHandle inputHook_, audioHook_, qualityHook_;
  engine::ServiceHandle devicesHandle_;
};

}  // namespace app
