// Records clips of the sound library through OpenAL Soft's wave-file driver, in
// Device mode exactly as the game plays them, then reads the file back and
// reports each sounding stretch (start, length, peak and RMS level).
//
//   audio_wave_record --out run.wav [--gap 0.4] CLIP...   record and report
//   audio_wave_record --dump DIR                         write every clip as DIR/<name>.wav
//   audio_wave_record --check FILE.wav                   report a recording made elsewhere
//
// --out writes a temporary OpenAL config ("[general] drivers=wave", "[wave]
// file=...") and points ALSOFT_CONF at it; ALSOFT_DRIVERS is cleared because it
// overrides the config's driver list. The wave driver mixes in real time.
// Exit status 1 when the recording is missing, silent, or its stretches do not
// match the clips (--check: when it is missing or silent).
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_system.h"
#include "game/sound_library/sound_library.h"
#include "signal_measure.h"

namespace {

namespace fs = std::filesystem;

int Usage() {
  std::fprintf(stderr, "usage: audio_wave_record --out FILE.wav [--gap SECONDS] CLIP...\n"
                       "       audio_wave_record --dump DIR\n"
                       "       audio_wave_record --check FILE.wav\n");
  return 2;
}

double Db(double level) { return level > 0.0 ? 20.0 * std::log10(level) : -200.0; }

int Dump(const fs::path& dir) {
  fs::create_directories(dir);
  for (const std::string& name : game::SoundClipNames()) {
    auto clip = game::BuildSoundClip(name);
    std::string error;
    if (!clip->SaveWav(dir / (name + ".wav"), &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  std::printf("wrote %zu clips to %s\n", game::SoundClipNames().size(), dir.c_str());
  return 0;
}

struct Stretch {
  double start = 0.0, length = 0.0, peak = 0.0, rms = 0.0;
};

// Sounding stretches: 10 ms blocks above -60 dBFS, joined across gaps under 0.2 s.
std::vector<Stretch> FindStretches(const std::vector<float>& samples, int channels, int rate) {
  const std::size_t block = static_cast<std::size_t>(rate) / 100;
  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // frame ranges
  for (std::size_t f = 0; f + block <= frames; f += block) {
    std::span<const float> part(samples.data() + f * static_cast<std::size_t>(channels), block * static_cast<std::size_t>(channels));
    if (audio_test::Peak(part) < 0.001) continue;
    if (!spans.empty() && f - spans.back().second < static_cast<std::size_t>(rate) / 5) {
      spans.back().second = f + block;
    } else {
      spans.push_back({f, f + block});
    }
  }
  std::vector<Stretch> out;
  for (auto [from, to] : spans) {
    std::span<const float> part(samples.data() + from * static_cast<std::size_t>(channels),
                                (to - from) * static_cast<std::size_t>(channels));
    Stretch s;
    s.start = static_cast<double>(from) / rate;
    s.length = static_cast<double>(to - from) / rate;
    s.peak = audio_test::Peak(part);
    s.rms = audio_test::Rms(part, channels, 0, 0, to - from);
    out.push_back(s);
  }
  return out;
}

// Reads a recording whole; false (and a line) when there is none.
bool ReadRecording(const fs::path& path, SF_INFO& info, std::vector<float>& samples) {
  info = SF_INFO{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    std::fprintf(stderr, "no recording at %s: %s\n", path.c_str(), sf_strerror(nullptr));
    return false;
  }
  samples.assign(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels), 0.0f);
  sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  return true;
}

int Check(const fs::path& path) {
  SF_INFO info{};
  std::vector<float> samples;
  if (!ReadRecording(path, info, samples)) return 1;
  const auto stretches = FindStretches(samples, info.channels, info.samplerate);
  std::printf("%s: %.2f s, peak %.1f dBFS, %zu sounding stretches\n", path.c_str(),
              static_cast<double>(info.frames) / info.samplerate, Db(audio_test::Peak(samples)), stretches.size());
  for (const auto& s : stretches)
    std::printf("  at %.2f s for %.2f s, peak %.1f dBFS, rms %.1f dBFS\n", s.start, s.length, Db(s.peak), Db(s.rms));
  if (stretches.empty()) {
    std::fprintf(stderr, "the recording is silent\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out;
  double gap = 0.4;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--dump" && i + 1 < argc) return Dump(argv[++i]);
    if (arg == "--check" && i + 1 < argc) return Check(argv[++i]);
    if (arg == "--out" && i + 1 < argc) {
      out = fs::absolute(argv[++i]);
    } else if (arg == "--gap" && i + 1 < argc) {
      gap = std::atof(argv[++i]);
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      names.push_back(arg);
    }
  }
  if (out.empty() || names.empty()) return Usage();

  std::vector<engine::AudioClipPtr> clips;
  for (const auto& name : names) {
    auto clip = game::BuildSoundClip(name);
    if (!clip) return 1;  // the library logged which name
    clips.push_back(clip);
  }

  // Before the first OpenAL call: OpenAL Soft reads its config once.
  const fs::path conf = fs::temp_directory_path() / ("audio_wave_record_" + std::to_string(getpid()) + ".conf");
  std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << out.string() << "\n";
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  unsetenv("ALSOFT_DRIVERS");
  fs::create_directories(out.parent_path());
  fs::remove(out);

  {
    engine::AudioSystem audio;
    fs::remove(conf);
    if (audio.Mode() != engine::AudioMode::Device) {
      std::fprintf(stderr, "the wave driver did not open (mode %s)\n", engine::ToString(audio.Mode()).data());
      return 1;
    }
    auto source = audio.CreateSource("record");
    auto wait = [&](double seconds, bool untilSilent) {
      using clock = std::chrono::steady_clock;
      const auto start = clock::now();
      auto last = start;
      while (true) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto now = clock::now();
        audio.Update(std::chrono::duration<float>(now - last).count());
        last = now;
        const double elapsed = std::chrono::duration<double>(now - start).count();
        if (untilSilent ? !source->IsPlaying() : elapsed >= seconds) break;
      }
    };
    wait(gap, false);
    for (const auto& clip : clips) {
      source->PlayOneShot(clip);
      wait(0.0, true);
      wait(gap, false);
    }
  }  // closing the device finishes the file

  SF_INFO info{};
  std::vector<float> samples;
  if (!ReadRecording(out, info, samples)) return 1;

  const auto stretches = FindStretches(samples, info.channels, info.samplerate);
  std::printf("%s: %d Hz, %d channels, %.2f s, peak %.1f dBFS\n", out.c_str(), info.samplerate, info.channels,
              static_cast<double>(info.frames) / info.samplerate, Db(audio_test::Peak(samples)));
  std::printf("%-14s %8s %9s %9s %10s %10s %10s\n", "clip", "start s", "length s", "clip s", "peak dBFS", "rms dBFS",
              "clip peak");
  bool ok = stretches.size() == clips.size();
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    const auto& s = stretches[i];
    double clipPeak = 0.0;
    std::string name = "?";
    double clipLength = 0.0;
    if (i < clips.size()) {
      for (float x : clips[i]->FloatSamples()) clipPeak = std::max(clipPeak, static_cast<double>(std::abs(x)));
      name = clips[i]->Name();
      clipLength = clips[i]->LengthSeconds();
      // The detector works in 10 ms blocks and drops tails below -60 dBFS.
      if (s.length > clipLength + 0.03 || s.length < clipLength * 0.5) ok = false;
    }
    std::printf("%-14s %8.2f %9.3f %9.3f %10.1f %10.1f %10.1f\n", name.c_str(), s.start, s.length, clipLength,
                Db(s.peak), Db(s.rms), Db(clipPeak));
  }
  if (!ok) {
    std::fprintf(stderr, "found %zu sounding stretches for %zu clips, or lengths that do not match\n",
                 stretches.size(), clips.size());
    return 1;
  }
  return 0;
}
