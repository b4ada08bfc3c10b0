/*
 * Forwards the public audio calls to one AudioCore, which holds the mode, clock and voices. The
 * system and its sources share ownership of that core, so it is freed only when the last of them
 * lets go.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/audio_core.h"

namespace engine {

std::string_view ToString(AudioMode mode) {
  switch (mode) {
    case AudioMode::Device: return "Device";
    case AudioMode::Loopback: return "Loopback";
    case AudioMode::None: return "None";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "?";
}

AudioSystem::AudioSystem(const AudioSettings& settings) : core_(std::make_shared<detail::AudioCore>(settings)) {}

// Sources may outlive the system; they go on without OpenAL.
AudioSystem::~AudioSystem() { core_->Shutdown(); }

AudioMode AudioSystem::Mode() const { return core_->Mode(); }
int AudioSystem::SampleRate() const { return core_->SampleRate(); }

double AudioSystem::DeviceSeconds() const { return core_->DeviceSeconds(); }

// Token is only declared in audio_source.h; its definition in audio_core.h is what lets this file
// construct one. The source gets its own reference to the core, which keeps it valid after the
// system is destroyed.
std::shared_ptr<AudioSource> AudioSystem::CreateSource(std::string name) {
  return std::make_shared<AudioSource>(AudioSource::Token{}, core_, std::move(name));
}

void AudioSystem::SetListenerVolume(float volume) { core_->SetListenerVolume(volume); }
float AudioSystem::ListenerVolume() const { return core_->ListenerVolume(); }

void AudioSystem::Update(float deltaSeconds) { core_->Update(deltaSeconds); }

std::vector<float> AudioSystem::Render(std::size_t frames) {
  // Sized in samples, not frames: 480 frames make 960 floats. The vector starts zeroed, so
  // whatever the core leaves unwritten is silence.
  std::vector<float> out(frames * kChannels);
  core_->Render(out);
  return out;
}

void AudioSystem::Render(std::span<float> interleavedStereo) { core_->Render(interleavedStereo); }

int AudioSystem::AddClipStartListener(ClipStartListener listener) { return core_->AddListener(std::move(listener)); }
void AudioSystem::RemoveClipStartListener(int id) { core_->RemoveListener(id); }

AudioStats AudioSystem::Stats() const { return core_->Stats(); }
std::string AudioSystem::DebugDump() const { return core_->Dump(); }

}  // namespace engine
