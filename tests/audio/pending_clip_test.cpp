// Clips made on another thread: a source asked to play one before it is made starts it
// once it lands, its time counting from then; a request cancelled before never starts.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "signal_measure.h"

namespace {

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::AudioMode;
using engine::AudioSettings;
using engine::AudioSource;
using engine::AudioSystem;

// Shared by the clips made here and by each system that is given a rate, so seconds times kRate
// gives frames directly: half a second is 24000.
constexpr int kRate = 48000;

// Builds a mono clip that holds one value throughout, so a sample read anywhere tells the level,
// and a gap at the start shows up as silence. The cast drops any fraction of a frame.
AudioClipPtr Level(const std::string& name, float value, double seconds) {
  return AudioClip::FromFloat(name, 1, kRate, std::vector<float>(static_cast<std::size_t>(seconds * kRate), value));
}

TEST(PendingClip, ReadsEmptyUntilItLandsOnceThenAsMade) {
  auto clip = AudioClip::Pending("later");
  EXPECT_FALSE(clip->Ready());
  EXPECT_EQ(clip->Name(), "later");
  EXPECT_EQ(clip->Frames(), 0u);
  EXPECT_EQ(clip->LengthSeconds(), 0.0);
  EXPECT_TRUE(clip->FloatSamples().empty());
  EXPECT_FALSE(clip->Compressed());
  engine::log::SetQuiet(true);
  EXPECT_EQ(AudioClip::Compress(*clip), nullptr);

  // Landed from another thread; read here after Ready (the flag orders the samples).
  std::thread maker([&] { clip->Land(Level("ignored name", 0.25f, 0.5)); });
  // Joining first guarantees that Land has returned, so the checks below can't race with the maker
  // thread.
  maker.join();
  ASSERT_TRUE(clip->Ready());
  // The name given to Pending stays; the landed clip passes on its samples but not its own name.
  EXPECT_EQ(clip->Name(), "later");
  EXPECT_EQ(clip->Frames(), static_cast<std::size_t>(0.5 * kRate));
  EXPECT_FLOAT_EQ(clip->Sample(10, 0), 0.25f);
  // The second Land returns false and leaves the samples alone, so 0.25 is still read below rather
  // than 0.5.
  EXPECT_FALSE(clip->Land(Level("again", 0.5f, 1.0))) << "a clip lands once";
  EXPECT_FLOAT_EQ(clip->Sample(10, 0), 0.25f);

  auto failed = AudioClip::Pending("failed");
  // A null result uses up the one landing too: Ready turns true with zero frames, so Ready alone
  // doesn't mean there is something to play.
  EXPECT_TRUE(failed->Land(nullptr));
  EXPECT_TRUE(failed->Ready());
  EXPECT_EQ(failed->Frames(), 0u);
}

// The clock-driven modes: None (no OpenAL) and Loopback mixed on Update.
class PendingPlay : public ::testing::TestWithParam<AudioMode> {
 protected:
  void SetUp() override {
    engine::log::SetQuiet(true);
    audio = std::make_unique<AudioSystem>(AudioSettings{.mode = GetParam(), .sampleRate = kRate, .renderOnUpdate = true});
    // A fatal failure in SetUp keeps the test body from running, so no test goes on in a mode it
    // wasn't meant for.
    ASSERT_EQ(audio->Mode(), GetParam());
    source = audio->CreateSource("s");
    audio->AddClipStartListener([this](const engine::ClipStartEvent& e) { starts.push_back(std::string(e.clip)); });
  }
  // Splits the time into equal updates: 0.5 seconds in 5 steps gives five updates of 0.1.
  void Advance(double seconds, int steps) {
    for (int i = 0; i < steps; ++i) audio->Update(static_cast<float>(seconds / steps));
  }
  std::unique_ptr<AudioSystem> audio;
  std::shared_ptr<AudioSource> source;
  std::vector<std::string> starts;
};

struct Request {
  const char* name;
  bool oneShot;
};
constexpr Request kRequests[] = {{"own clip", false}, {"one-shot", true}};

TEST_P(PendingPlay, AClipAskedForBeforeItIsMadeStartsWhenItLands) {
  for (const Request& r : kRequests) {
    SCOPED_TRACE(r.name);
    // Both passes share the fixture's source and start list, so each must begin with nothing
    // playing and nothing recorded.
    source->Stop();
    starts.clear();
    auto clip = AudioClip::Pending("late");
    if (r.oneShot) {
      source->PlayOneShot(clip);
    } else {
      source->SetClip(clip);
      source->Play();
    }
    Advance(0.5, 5);  // half a second before it is made
    EXPECT_TRUE(source->IsPlaying()) << "a waiting request counts as playing";
    EXPECT_EQ(source->Time(), 0.0);
    EXPECT_TRUE(starts.empty()) << "reported before it sounds";

    clip->Land(Level("made", 0.25f, 1.0));
    // This update lasts about 0.017 seconds, yet the voice must read within 0.002 of zero: the
    // update that starts a voice doesn't add its own length to it.
    Advance(1.0 / 60.0, 1);  // the frame it lands in starts it
    EXPECT_EQ(starts, std::vector<std::string>{"late"});
    ASSERT_EQ(source->Voices().size(), 1u);
    EXPECT_NEAR(source->Voices()[0].time, 0.0, 0.002) << "its time counts from the start, not from the request";
    // Counted from the request, the time would be about 1.1 here instead of 0.6.
    Advance(0.6, 6);
    ASSERT_EQ(source->Voices().size(), 1u);
    EXPECT_NEAR(source->Voices()[0].time, 0.6, 0.01);
    // Brings the voice to 1.1 seconds, past the end of the 1.0 second clip.
    Advance(0.5, 5);
    EXPECT_FALSE(source->IsPlaying()) << "it ends after its own length";
  }
}

TEST_P(PendingPlay, ARequestCancelledBeforeTheClipLandsNeverStarts) {
  struct Cancel {
    const char* name;
    bool oneShot;
    std::function<void(AudioSource&)> cancel;
  };
  // Setting another clip counts as a cancel: it drops the waiting Play and doesn't start the new
  // clip either.
  const Cancel cancels[] = {
      {"own clip, Stop", false, [](AudioSource& s) { s.Stop(); }},
      {"own clip, another clip set", false, [](AudioSource& s) { s.SetClip(Level("other", 0.1f, 0.2)); }},
      {"one-shot, Stop", true, [](AudioSource& s) { s.Stop(); }},
  };
  for (const Cancel& c : cancels) {
    SCOPED_TRACE(c.name);
    starts.clear();
    auto clip = AudioClip::Pending("late");
    if (c.oneShot) {
      source->PlayOneShot(clip);
    } else {
      source->SetClip(clip);
      source->Play();
    }
    Advance(0.1, 1);
    c.cancel(*source);
    // Checked before any further update, so the cancel itself has to clear the request.
    EXPECT_FALSE(source->IsPlaying()) << "cancelled at once";
    clip->Land(Level("made", 0.25f, 1.0));
    // Runs only half the clip's length, so a voice started by mistake would still be playing at
    // the next check.
    Advance(0.5, 5);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(starts.empty());
    source->Stop();
  }
}

// Queues both kinds of request on one clip. After the null landing a single update must drop both,
// with no start event and no one-shot voice left in the stats.
TEST_P(PendingPlay, AClipThatCouldNotBeMadeDropsItsRequests) {
  auto clip = AudioClip::Pending("broken");
  source->SetClip(clip);
  source->Play();
  source->PlayOneShot(clip);
  clip->Land(nullptr);
  Advance(0.1, 1);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(starts.empty());
  EXPECT_EQ(audio->Stats().oneShotVoices, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, PendingPlay, ::testing::Values(AudioMode::None, AudioMode::Loopback),
                         [](const auto& p) { return std::string(engine::ToString(p.param)); });

// Update is never called here: Render alone must notice the landing and start the voice within the
// same block.
TEST(PendingLoopback, TheLandedClipIsHeardFromItsFirstSample) {
  engine::log::SetQuiet(true);
  AudioSystem audio(AudioSettings{.mode = AudioMode::Loopback, .sampleRate = kRate});
  auto source = audio.CreateSource("s");
  auto clip = AudioClip::Pending("late");
  source->SetClip(clip);
  source->Play();
  EXPECT_EQ(audio_test::Peak(audio.Render(kRate / 10)), 0.0);
  clip->Land(Level("made", 0.25f, 0.2));
  // Renders 0.1 of the clip's 0.2 seconds, so the end of the block is still inside the clip and
  // must match its start.
  const auto out = audio.Render(kRate / 10);
  EXPECT_GT(out[0], 0.1f) << "silent in the first frame after landing";
  EXPECT_NEAR(out[0], out[out.size() - 2], 1e-4) << "the level of a constant clip from its first sample on";
}

TEST(PendingDevice, StartsAndStopsOnTheRealOutputToo) {
  engine::log::SetQuiet(true);
  AudioSystem audio(AudioSettings{.mode = AudioMode::Device});  // the null driver under ctest
  auto music = audio.CreateSource("music");
  auto sfx = audio.CreateSource("sfx");
  auto song = AudioClip::Pending("song");
  auto blip = AudioClip::Pending("blip");
  music->SetClip(song);
  // Looping keeps the one-second song from running out before the checks, however the device keeps
  // time.
  music->SetLoop(true);
  music->Play();
  sfx->PlayOneShot(blip);
  // Withdraws the one-shot before its clip lands, so blip lands with no request waiting for it.
  sfx->Stop();
  song->Land(Level("made", 0.2f, 1.0));
  blip->Land(Level("made", 0.2f, 1.0));
  // A zero-length update passes no time but still starts requests whose clips have landed.
  audio.Update(0.0f);
  EXPECT_TRUE(music->IsClipPlaying());
  EXPECT_FALSE(sfx->IsPlaying());
  EXPECT_EQ(audio.Stats().buffers, 1) << "only the started clip went to the device";
}

// The system is destroyed at the end of the inner block while the source is still held. With no
// update left to start or drop the request, it keeps counting as playing after the landing until
// Stop clears it.
TEST(PendingLifetime, AWaitingSourceOutlivesTheSystem) {
  auto clip = AudioClip::Pending("late");
  std::shared_ptr<AudioSource> source;
  {
    AudioSystem audio(AudioSettings{.mode = AudioMode::Loopback, .sampleRate = kRate});
    source = audio.CreateSource("s");
    source->SetClip(clip);
    source->Play();
  }
  clip->Land(Level("made", 0.25f, 1.0));
  EXPECT_TRUE(source->IsPlaying());
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
}

}  // namespace
