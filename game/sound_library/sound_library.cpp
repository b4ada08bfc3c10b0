#include "game/sound_library/sound_library.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/sound_library/scratch_budget.h"
#include "game/sound_library/sound_cache.h"

// glibc's allocator is tuned below (big blocks straight from the system, arenas trimmed);
// not under a sanitizer, whose own allocator stands in for it (glibc's is then never set up).
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define STUNT_SANITIZED_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define STUNT_SANITIZED_ALLOCATOR 1
#endif
#if defined(__GLIBC__) && !defined(STUNT_SANITIZED_ALLOCATOR)
#define STUNT_TUNE_GLIBC_MALLOC 1
#endif

namespace game {
namespace {

namespace fs = std::filesystem;

}  // namespace

engine::AudioClipPtr SoundLibrary::Find(std::string_view name) const {
  for (const auto* table : {&bgClips, &sfxClips, &deathClips, &stuntVo, &sirenClips}) {
    for (const auto& clip : *table) {
      if (clip && clip->Name() == name) return clip;
    }
  }
  for (const auto* clip : {&coinSpent, &dailyReward, &coinSound, &carRewardClip, &waterSound, &boost, &boost2, &victory,
                           &checkPoint, &IdleEngine, &LowEngine, &HighEngine, &lowCrash, &nitro, &switchGear,
                           &tyreSkid, &streetRoll, &dirtRoll, &celebrationVO}) {
    if (*clip && (*clip)->Name() == name) return *clip;
  }
  return nullptr;
}

namespace {

// Rough peaks of a recipe's working buffers (heaptrack, first run): a music track holds two
// or three copies of itself (the mix, a voice being added, the echo's tail) and its packed
// bytes; every other clip is a few seconds at most. The limit lets one track be made beside
// two short clips, or about ten short clips at once.
#ifdef __EMSCRIPTEN__
constexpr bool kCanCompress = false;
#else
constexpr bool kCanCompress = true;
#endif
constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kScratchLimit = 10 * kMiB;
std::size_t ScratchEstimate(const ClipRecipe& e) { return IsMusic(e) ? 8 * kMiB : 1 * kMiB; }

}  // namespace

// Makes the clips of a library on worker threads, most needed first, landing each in its
// pending clip as it is done. Destroying it stops the workers after the clip each one is
// on and joins them; clips not made by then are landed empty, so nothing waits for them.
class SoundLoader {
 public:
  struct Job {
    const ClipRecipe* entry;
    engine::AudioClipPtr clip;  // pending until the job is done
  };

  SoundLoader(std::vector<Job> jobs, fs::path cache, unsigned threads, bool background, bool keepSamples)
      : jobs_(std::move(jobs)),
        cache_(cache.empty() ? nullptr : std::make_unique<ClipCache>(std::move(cache))),
        background_(background),
        keepSamples_(keepSamples) {
    threads = std::clamp<unsigned>(threads, 1, static_cast<unsigned>(std::max<std::size_t>(jobs_.size(), 1)));
#ifdef __EMSCRIPTEN__
    // No threads in the browser build: the frame loop makes the clips one at a time (MakeNext).
    return;
#endif
    try {
      for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { Work(); });
    } catch (...) {  // no thread could be started: the ones that did share the jobs
      if (workers_.empty()) throw;
    }
  }

  ~SoundLoader() {
    cancel_.store(true, std::memory_order_relaxed);
    budget_.Cancel();
    for (std::thread& t : workers_) t.join();
    for (const Job& job : jobs_) job.clip->Land(nullptr);  // no-op for the landed ones
  }
  SoundLoader(const SoundLoader&) = delete;
  SoundLoader& operator=(const SoundLoader&) = delete;

  bool Done() const {
    std::lock_guard<std::mutex> hold(lock_);
    return done_ == jobs_.size();
  }

  // Blocks until every clip has landed; the first failure, if any.
  std::exception_ptr Wait() {
    if (workers_.empty())
      while (MakeNext()) {
      }
    std::unique_lock<std::mutex> hold(lock_);
    doneChanged_.wait(hold, [this] { return done_ == jobs_.size(); });
    return firstFailure_;
  }

 private:
  void Work() {
#ifdef __linux__
    // Below the main thread, so the frames it draws meanwhile keep their pace.
    if (background_) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
    for (std::size_t i = next_++; i < jobs_.size() && !cancel_.load(std::memory_order_relaxed); i = next_++)
      MakeJob(i);
  }

 public:
  // Makes the next clip on the calling thread (a build without worker threads); false
  // when none is left.
  bool MakeNext() {
    if (!workers_.empty()) return false;
    const std::size_t i = next_++;
    if (i >= jobs_.size()) return false;
    MakeJob(i);
    return true;
  }

 private:
  void MakeJob(std::size_t i) {
    const ClipRecipe& e = *jobs_[i].entry;
    std::string note;
    std::exception_ptr failure;
    engine::AudioClipPtr made;
    bool synthesised = false;
    try {
      made = Make(e, &note, &synthesised);
    } catch (const std::exception& ex) {
      failure = std::current_exception();
      engine::log::Error("sound library: cannot make '" + e.name + "': " + ex.what() + "; it stays silent");
    } catch (...) {
      failure = std::current_exception();
      engine::log::Error("sound library: cannot make '" + e.name + "'; it stays silent");
    }
    if (!note.empty()) engine::log::Warning(note);
    jobs_[i].clip->Land(std::move(made));
#ifdef STUNT_TUNE_GLIBC_MALLOC
    // A synthesised clip's working buffers are freed by now, but glibc keeps the smaller
    // ones in the worker's arena: give them back, or every worker would hold the most
    // any of its clips needed.
    if (synthesised) malloc_trim(0);
#endif
    {
      std::lock_guard<std::mutex> hold(lock_);
      ++done_;
      if (failure && !firstFailure_) firstFailure_ = failure;
    }
    doneChanged_.notify_all();
  }

  engine::AudioClipPtr Make(const ClipRecipe& e, std::string* note, bool* synthesised) {
    if (cache_)
      if (auto cached = cache_->Load(e, keepSamples_, note)) return cached;
    *synthesised = true;
    // Synthesised only while its working buffers fit beside those of the clips being made.
    const std::size_t scratch = ScratchEstimate(e);
    if (!budget_.Acquire(scratch)) return nullptr;  // stopping: it lands empty
    struct GiveBack {
      ScratchBudget& budget;
      std::size_t bytes;
      ~GiveBack() { budget.Release(bytes); }
    } giveBack{budget_, scratch};
    engine::AudioClipPtr made = MakeClip(e);
    // The music is kept compressed (FLAC in memory) and streamed when it plays; each
    // track is packed as soon as it is made, so the decoded tracks never pile up.
    // (The browser build's libsndfile has no FLAC: there the music stays as made.)
    if (IsMusic(e) && (keepSamples_ || cache_) && kCanCompress)
      if (auto packed = engine::AudioClip::Compress(*made)) made = std::move(packed);
    if (cache_) return cache_->Store(e, std::move(made), keepSamples_, note);
    return keepSamples_ ? made : engine::AudioClip::LengthOf(*made);
  }

  std::vector<Job> jobs_;
  const std::unique_ptr<ClipCache> cache_;  // null: no cache
  const bool background_;
  const bool keepSamples_;  // false: each clip lands as its length only
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> cancel_{false};
  mutable std::mutex lock_;
  ScratchBudget budget_{kScratchLimit};
  std::condition_variable doneChanged_;
  std::size_t done_ = 0;
  std::exception_ptr firstFailure_;
  std::vector<std::thread> workers_;
};

namespace {

// What the first screens play come first: the menu's music and buttons, then the rest of
// the interface, the ride's music and vehicle, and last the rarer sounds.
constexpr std::string_view kFirstNeeded[] = {
    "bgClips[0]", "sfxClips[3]", "sfxClips[1]", "sfxClips[2]", "sfxClips[4]", "sfxClips[0]",
    "coinSpent",  "dailyReward", "bgClips[1]",  "bgClips[2]",  "IdleEngine",  "LowEngine",
    "HighEngine", "switchGear",  "nitro",       "streetRoll",  "dirtRoll",    "tyreSkid",
    "coinSound",  "checkPoint",  "boost",       "boost2",
};

// The cores this process may run on (taskset, cgroups), not all the machine has.
unsigned UsableCores() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::thread::hardware_concurrency();
}

std::size_t Rank(const ClipRecipe& e) {
  for (std::size_t i = 0; i < std::size(kFirstNeeded); ++i) {
    if (kFirstNeeded[i] == e.name) return i;
  }
  return std::size(kFirstNeeded);
}

}  // namespace

SoundLibrary::SoundLibrary() = default;
SoundLibrary::~SoundLibrary() = default;
SoundLibrary::SoundLibrary(SoundLibrary&&) noexcept = default;
SoundLibrary& SoundLibrary::operator=(SoundLibrary&&) noexcept = default;

bool SoundLibrary::Ready() const { return !loader_ || loader_->Done(); }

bool SoundLibrary::MakeNext() const { return loader_ && loader_->MakeNext(); }

void SoundLibrary::Wait() const {
  if (!loader_) return;
  if (auto failure = loader_->Wait()) std::rethrow_exception(failure);
}

SoundLibrary StartSoundLibrary(unsigned threads, const fs::path& cacheDir, bool background, bool keepSamples) {
  const auto& entries = ClipRecipes();
  fs::path cache = cacheDir;
  if (!cache.empty()) {
    std::error_code ec;
    fs::create_directories(cache, ec);
    if (ec) {
      engine::log::Warning("sound cache: cannot make '" + cache.string() + "': " + ec.message() +
                           "; synthesising every clip");
      cache.clear();
    }
  }
  if (!cache.empty())
    if (int stale = ClipCache::ClearStaleTemporaries(cache); stale > 0)
      engine::log::Info("sound cache: removed " + std::to_string(stale) + " temporary file" + (stale == 1 ? "" : "s") +
                        " a stopped run left in '" + cache.string() + "'");
  if (threads == 0) threads = std::clamp(UsableCores(), 1u, 8u);
#ifdef STUNT_TUNE_GLIBC_MALLOC
  // Blocks of 1 MiB and up (a music track's signals) come from the system and go back to
  // it when freed. glibc's own threshold rises to a block's size once such a block is
  // freed, after which the workers' arenas would keep every track's scratch resident.
  static const bool pinned = mallopt(M_MMAP_THRESHOLD, 1024 * 1024) == 1;
  (void)pinned;
#endif

  SoundLibrary lib;
  std::vector<SoundLoader::Job> jobs;
  for (const ClipRecipe& e : entries) jobs.push_back({&e, engine::AudioClip::Pending(e.name)});
  std::stable_sort(jobs.begin(), jobs.end(),
                   [](const SoundLoader::Job& a, const SoundLoader::Job& b) { return Rank(*a.entry) < Rank(*b.entry); });
  auto take = [&](std::string_view name) {
    for (const SoundLoader::Job& job : jobs) {
      if (job.entry->name == name) return job.clip;
    }
    return engine::AudioClipPtr{};
  };
  for (int i = 0; i < 6; ++i) lib.bgClips.push_back(take("bgClips[" + std::to_string(i) + "]"));
  for (int i = 0; i < 5; ++i) lib.sfxClips.push_back(take("sfxClips[" + std::to_string(i) + "]"));
  for (int i = 0; i < kCrashClips; ++i) lib.deathClips.push_back(take("deathClips[" + std::to_string(i) + "]"));
  for (int i = 0; i < kStuntVoiceClips; ++i) lib.stuntVo.push_back(take("stuntVo[" + std::to_string(i) + "]"));
  for (int i = 0; i < 2; ++i) lib.sirenClips.push_back(take("siren[" + std::to_string(i) + "]"));
  lib.coinSpent = take("coinSpent");
  lib.dailyReward = take("dailyReward");
  lib.coinSound = take("coinSound");
  lib.carRewardClip = take("carRewardClip");
  lib.waterSound = take("waterSound");
  lib.boost = take("boost");
  lib.boost2 = take("boost2");
  lib.victory = take("victory");
  lib.checkPoint = take("checkPoint");
  lib.IdleEngine = take("IdleEngine");
  lib.LowEngine = take("LowEngine");
  lib.HighEngine = take("HighEngine");
  lib.lowCrash = take("lowCrash");
  lib.nitro = take("nitro");
  lib.switchGear = take("switchGear");
  lib.tyreSkid = take("tyreSkid");
  lib.streetRoll = take("streetRoll");
  lib.dirtRoll = take("dirtRoll");
  lib.celebrationVO = take("celebrationVO");
  lib.loader_ = std::make_unique<SoundLoader>(std::move(jobs), std::move(cache), threads, background, keepSamples);
  return lib;
}

SoundLibrary BuildSoundLibrary(unsigned threads, const fs::path& cacheDir) {
  SoundLibrary lib = StartSoundLibrary(threads, cacheDir, false);
  lib.Wait();
  return lib;
}

const SoundLibrary& SharedSoundLibrary() {
  // Made in the background: the first frame does not wait for it. Destroyed (its workers
  // stopped and joined) with the other statics when the program exits, however early.
  static const SoundLibrary library = StartSoundLibrary(0, {}, true, true);
  return library;
}

SoundClips::SoundClips(SoundLibrary own) : own_(std::move(own)) {}

const SoundLibrary& SoundClipsOf(const engine::World& world) {
  if (const auto* clips = world.service<SoundClips>()) return clips->library();
  return SharedSoundLibrary();
}

}  // namespace game
