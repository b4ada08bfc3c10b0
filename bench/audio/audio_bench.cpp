// Start-up cost of synthesising the game's clips, and mixing cost per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <thread>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/synth.h"
#include "engine/core/log.h"
#ifdef HAVE_SOUND_LIBRARY
#include "game/sound_library/sound_library.h"
#endif

namespace {

#ifdef HAVE_SOUND_LIBRARY
// The whole library as the game builds it at start-up (0: one thread per core, at most 8).
void BM_BuildSoundLibrary(benchmark::State& state) {
  for (auto _ : state) {
    auto lib = game::BuildSoundLibrary(static_cast<unsigned>(state.range(0)));
    benchmark::DoNotOptimize(lib.bgClips.data());
  }
}
BENCHMARK(BM_BuildSoundLibrary)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same library read from a filled clip cache (what every run after the first does),
// side by side with the synthesis above.
void BM_LoadSoundLibraryFromCache(benchmark::State& state) {
  const auto cache = std::filesystem::temp_directory_path() / "stunt_bench_sound_cache" / "v1";
  std::filesystem::remove_all(cache);
  game::BuildSoundLibrary(0, cache);  // fills it
  for (auto _ : state) {
    auto lib = game::BuildSoundLibrary(static_cast<unsigned>(state.range(0)), cache);
    benchmark::DoNotOptimize(lib.bgClips.data());
  }
  std::filesystem::remove_all(cache.parent_path());
}
BENCHMARK(BM_LoadSoundLibraryFromCache)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same read as a run without a sound device makes it: each clip checked (one-shots
// decoded a piece at a time) and kept as its length only.
void BM_LoadSoundLibraryLengthsFromCache(benchmark::State& state) {
  const auto cache = std::filesystem::temp_directory_path() / "stunt_bench_sound_lengths" / "v1";
  std::filesystem::remove_all(cache);
  game::BuildSoundLibrary(0, cache);  // fills it
  for (auto _ : state) {
    auto lib = game::StartSoundLibrary(static_cast<unsigned>(state.range(0)), cache, false, /*keepSamples=*/false);
    lib.Wait();
    benchmark::DoNotOptimize(lib.bgClips.data());
  }
  std::filesystem::remove_all(cache.parent_path());
}
BENCHMARK(BM_LoadSoundLibraryLengthsFromCache)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Started in the background as the game starts it: the wall time until the menu's music
// (the first clip made) has landed, on an empty cache and on a filled one. The rest is
// cancelled when the library goes.
void BM_StartSoundLibraryMenuMusicReady(benchmark::State& state) {
  const bool cached = state.range(0) != 0;
  const auto cache = std::filesystem::temp_directory_path() / "stunt_bench_sound_start" / "v1";
  std::filesystem::remove_all(cache);
  if (cached) game::BuildSoundLibrary(0, cache);
  for (auto _ : state) {
    auto lib = game::StartSoundLibrary(0, cached ? cache : std::filesystem::path{});
    while (!lib.bgClips[0]->Ready()) std::this_thread::yield();
    state.PauseTiming();  // the cancelled rest is not part of the figure
    { auto gone = std::move(lib); }
    state.ResumeTiming();
  }
  std::filesystem::remove_all(cache.parent_path());
}
BENCHMARK(BM_StartSoundLibraryMenuMusicReady)->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildClip(benchmark::State& state, const char* name) {
  for (auto _ : state) benchmark::DoNotOptimize(game::BuildSoundClip(name));
}
BENCHMARK_CAPTURE(BM_BuildClip, menu_music, "bgClips[0]")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildClip, high_engine, "HighEngine")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildClip, stunt_voice, "stuntVo[0]")->Unit(benchmark::kMillisecond);
#endif

// One 60 Hz frame of loopback mixing (800 stereo frames at 48 kHz) with N voices.
void BM_LoopbackFrame(benchmark::State& state) {
  engine::log::SetQuiet(true);
  engine::AudioSystem audio({.mode = engine::AudioMode::Loopback, .sampleRate = 48000});
  auto tone = engine::synth::ToClip(engine::synth::Tone({.fromHz = 440.0}, 1.0), "tone");
  std::vector<std::shared_ptr<engine::AudioSource>> sources;
  for (int i = 0; i < state.range(0); ++i) {
    auto s = audio.CreateSource("s" + std::to_string(i));
    s->SetClip(tone);
    s->SetLoop(true);
    s->SetPitch(1.0f + 0.1f * static_cast<float>(i));
    s->Play();
    sources.push_back(s);
  }
  std::vector<float> out(800 * 2);
  for (auto _ : state) {
    audio.Render(out);
    audio.Update(1.0f / 60.0f);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_LoopbackFrame)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
