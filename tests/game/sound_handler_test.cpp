/*
 * Exercises the shared SoundHandler on the persistent objects of a fresh world. Each test asks it
 * for music or effects by table index and then reads the state of its two sources, one for music
 * and one for effects. Starting music silences the effects, while effects may overlap each other.
 * A source can count as playing before its clip is ready, so the tests tell IsPlaying apart from
 * IsClipPlaying.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "game/scenes/scenes.h"
#include "game/sound_library/sound_library.h"
#include "game/state/sound_handler.h"
#include "tests/game/game_fixture.h"

using namespace game;
using testing_support::GameTest;

namespace {

class SoundHandlerTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    BuildPersistentObjects(world());
    // The handler is reached through its static instance, which is set once the persistent objects
    // have been built.
    sound = SoundHandler::instance.get();
    ASSERT_NE(sound, nullptr);
  }
  SoundHandler* sound = nullptr;
};

TEST_F(SoundHandlerTest, TablesHoldTheIdsCallersUse) {
  EXPECT_GE(sound->bgClips.size(), 6u);
  EXPECT_GE(sound->sfxClips.size(), 5u);
  for (auto& c : sound->bgClips) EXPECT_NE(c, nullptr);
  for (auto& c : sound->sfxClips) EXPECT_NE(c, nullptr);
  EXPECT_FALSE(sound->stuntVo.empty());
}

TEST_F(SoundHandlerTest, MusicStartCutsASoundingEffect) {
  sound->PlaySFX(2);
  EXPECT_TRUE(sound->sfxSoruce->IsPlaying());
  sound->PlayBGSource(1, true);
  EXPECT_FALSE(sound->sfxSoruce->IsPlaying());
  EXPECT_TRUE(sound->bgSource->IsPlaying());
  EXPECT_TRUE(sound->bgSource->Loop());
  EXPECT_EQ(sound->bgSource->Clip(), sound->bgClips[1]);
}

// Clips still being made when they are asked for: starting the music cuts the effects at
// once, and an effect cut that way does not start when its clip lands.
TEST_F(SoundHandlerTest, MusicStartCutsEffectsWhoseClipsAreNotMadeYet) {
  auto music = engine::AudioClip::Pending("bgClips[1]");
  auto chime = engine::AudioClip::Pending("sfxClips[2]");
  // The pending clips replace the table entries before any play call, because the handler looks
  // them up by index when asked.
  sound->bgClips[1] = music;
  sound->sfxClips[2] = chime;
  sound->PlaySFX(2);   // waits for its clip
  sound->PlaySFX(1);   // a made one: sounds now
  EXPECT_TRUE(sound->sfxSoruce->IsPlaying());
  sound->PlayBGSource(1, true);
  EXPECT_FALSE(sound->sfxSoruce->IsPlaying()) << "the effects stop when the music is asked for";
  EXPECT_TRUE(sound->bgSource->IsPlaying()) << "the music is on its way";
  Frames(30);
  auto made = BuildSoundClip("sfxClips[2]");
  // The effect's clip lands first, well after the stop, so a request that was still remembered
  // would sound in the next frame.
  chime->Land(made);
  music->Land(BuildSoundClip("sfxClips[0]"));  // any made clip will do for the music
  Frames(1);
  EXPECT_FALSE(sound->sfxSoruce->IsPlaying()) << "a stopped effect started once its clip came";
  EXPECT_TRUE(sound->bgSource->IsClipPlaying());
  // The voice reports the name of the pending clip, although the sound data that landed in it was
  // built from another entry.
  EXPECT_EQ(sound->bgSource->Voices().at(0).clip, "bgClips[1]");
}

TEST_F(SoundHandlerTest, EffectsOverlapAndEachEndsOnItsOwn) {
  sound->PlaySFX(1);
  sound->PlayCoinSFX();
  EXPECT_EQ(sound->sfxSoruce->SoundingClips().size(), 2u);
  Frames(600);  // 10 s: both are short
  EXPECT_FALSE(sound->sfxSoruce->IsPlaying());
}

TEST_F(SoundHandlerTest, CarRewardLeavesTheMusicStopped) {
  sound->PlayBGSource(0, true);
  sound->CarRewardClip();
  // The fanfare sounds on the music source without being its clip, so IsClipPlaying is false while
  // IsPlaying is true.
  EXPECT_FALSE(sound->bgSource->IsClipPlaying());
  EXPECT_TRUE(sound->bgSource->IsPlaying());  // the fanfare
  // 20 s outlast the fanfare. The looping music does not resume by itself and has to be requested
  // again.
  Frames(60 * 20);
  EXPECT_FALSE(sound->bgSource->IsPlaying());
  sound->PlayBGSource(0, true);
  EXPECT_TRUE(sound->bgSource->IsClipPlaying());
}

TEST_F(SoundHandlerTest, SecondSoundObjectRemovesItself) {
  world().Build("Other", [](engine::Object& o) { o.AddComponent<SoundHandler>(); });
  EXPECT_EQ(SoundHandler::instance.get(), sound);
  // No frame runs after Build, so the duplicate must already be gone when Build returns, with the
  // first instance kept.
  EXPECT_EQ(world().Find("Other"), nullptr);
}

TEST_F(SoundHandlerTest, IdsOutsideATableAreIgnored) {
  sound->PlaySFX(99);
  sound->PlaySFX(-1);
  sound->StuntVO(1000);
  EXPECT_FALSE(sound->sfxSoruce->IsPlaying());
  // An index outside the music table starts nothing, and the source was silent before the call.
  sound->PlayBGSource(42, true);
  EXPECT_FALSE(sound->bgSource->IsPlaying());
}

}  // namespace
