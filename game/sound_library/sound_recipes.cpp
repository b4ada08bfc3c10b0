/*
 * Synthesises the sound clips from code and lists them as named recipes. Small instrument
 * functions shape tones and noise into Signals. RenderSong turns a Song's chords, step patterns
 * and drums into one mix, while the effects, voices, crashes and vehicle loops mix their parts
 * directly, and each builder ends by normalising its level. ClipRecipes fills the table once, on
 * first use, and MakeClip runs one recipe's builder, trimming and fading it when it does not loop.
 * The builders share no mutable state and draw their randomness from fixed seeds.
 */
#include "game/sound_library/sound_recipes.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "engine/core/log.h"

namespace game {
namespace {

namespace sy = engine::synth;
using sy::Signal;
using sy::Wave;

constexpr int kRate = 44100;

// Deterministic random numbers for placing grains and jitter.
struct Dice {
  // Must never be zero: the shifts and xors below would keep a zero state at zero and return 0 for
  // good. The seeds used here are all positive.
  std::uint32_t state;
  explicit Dice(std::uint32_t seed) : state(seed) {}
  // One xorshift step, scaled by 2^32. The largest state, 4294967295, still gives a result below
  // 1, so callers can scale it to a range without reaching the upper end. Each call moves the
  // sequence on, so an added or removed draw changes everything drawn after it.
  double Next() {  // 0..1
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 4294967296.0;
  }
};

// ---------------------------------------------------------------------------
// Instruments

Signal Lead(double hz, double seconds, double velocity, Wave wave, double duty) {
  const sy::Adsr adsr{.attack = 0.005, .decay = 0.09, .sustain = 0.6, .release = 0.08};
  // The tone runs past the note by the release time, so the envelope has samples left to fade out:
  // a 0.1 s note gives 0.18 s of sound. The other instruments add their own release in the same
  // way, as a literal that has to follow any change to the envelope.
  Signal s = sy::Tone({.wave = wave, .fromHz = hz, .duty = duty, .vibratoHz = 5.5, .vibratoCents = 8},
                      seconds + adsr.release, kRate);
  return sy::Gain(sy::Envelope(std::move(s), adsr, seconds), velocity);
}

Signal Brass(double hz, double seconds, double velocity) {
  const sy::Adsr adsr{.attack = 0.03, .decay = 0.12, .sustain = 0.75, .release = 0.15};
  // The second saw is 0.3 % sharp, so the two drift in and out of phase and sound thicker than
  // one: at 440 Hz they beat about 1.3 times a second.
  Signal s = sy::Mix({sy::Tone({.wave = Wave::Saw, .fromHz = hz, .vibratoHz = 5.0, .vibratoCents = 6}, seconds + 0.15),
                      sy::Gain(sy::Tone({.wave = Wave::Saw, .fromHz = hz * 1.003}, seconds + 0.15), 0.6)});
  // Filtered before the envelope, so the brightness falls from 3200 to 1400 Hz over the whole
  // tone, release included.
  s = sy::Filter(std::move(s), sy::FilterType::LowPass, 3200.0, 1400.0, 0.9);
  return sy::Gain(sy::Envelope(std::move(s), adsr, seconds), velocity);
}

Signal Arp(double hz, double seconds, double velocity) {
  Signal s = sy::Tone({.wave = Wave::Square, .fromHz = hz, .duty = 0.125}, seconds + 0.03, kRate);
  return sy::Gain(sy::Envelope(std::move(s), {.attack = 0.002, .decay = 0.04, .sustain = 0.3, .release = 0.03}, seconds),
                  velocity);
}

Signal Bass(double hz, double seconds, double velocity) {
  // The faint square on top of the triangle adds stronger upper harmonics at the same pitch; both
  // parts need the same length, as one envelope shapes their mix.
  Signal s = sy::Mix({sy::Tone({.wave = Wave::Triangle, .fromHz = hz}, seconds + 0.04, kRate),
                      sy::Gain(sy::Tone({.wave = Wave::Square, .fromHz = hz, .duty = 0.5}, seconds + 0.04, kRate), 0.12)});
  return sy::Gain(sy::Envelope(std::move(s), {.attack = 0.003, .decay = 0.08, .sustain = 0.8, .release = 0.04}, seconds),
                  velocity);
}

// A bell-like tone: a few harmonic partials, each dying away faster than the last.
Signal Bell(double hz, double seconds, double halfLife = 0.12) {
  Signal s = sy::Silence(seconds, kRate);
  const double partials[][2] = {{1.0, 1.0}, {2.0, 0.35}, {3.0, 0.15}, {4.2, 0.08}};
  for (const auto& p : partials) {
    // The half-life is divided by the partial's ratio: with 0.12 s the fundamental halves every
    // 0.12 s, the second partial every 0.06 s and the one at 4.2 about every 0.029 s. That last
    // ratio lies off the harmonic series.
    Signal part = sy::Decay(sy::Tone({.fromHz = hz * p[0]}, seconds, kRate), halfLife / p[0]);
    sy::MixInto(s, part, 0.0, p[1]);
  }
  return sy::Fade(std::move(s), 0.002, 0.01);
}

// ---------------------------------------------------------------------------
// Songs: a melody over a chord progression (bass and arpeggio follow the chords)
// and a drum pattern, 16 steps per bar.

enum class BassStyle { Roots, Eighths, Octaves };

// What RenderSong plays. The number of chords sets the length, 16 steps to each, and the other
// patterns have to agree with it. The gains only balance the voices against each other, because
// the finished song is normalised: doubling all of them changes nothing.
struct Song {
  const char* name = "";
  double bpm = 120.0;
  std::vector<std::string> chords;  // one per bar: "C", "Am", "Bb", "F#m"
  std::string melody;               // a step pattern (see synth::ParsePattern)
  std::string harmony;              // optional second voice
  // Spaces and bar lines between the steps are skipped, so they may be used freely to make a
  // pattern readable.
  std::string kick, snare, hat, crash;  // 'x' a hit, '.' none; one bar (repeated) or all bars
  BassStyle bass = BassStyle::Eighths;
  Wave leadWave = Wave::Square;
  double leadDuty = 0.5;
  bool brass = false;
  bool arp = true;
  bool echo = true;
  double leadGain = 0.26, harmonyGain = 0.13, arpGain = 0.06, bassGain = 0.32, drumGain = 0.55;
  double reverb = 0.15;
  bool loop = true;
  double tail = 1.2;  // non-looping songs: seconds kept after the last bar
};

struct Chord {
  int root;  // MIDI note in octave 3
  bool minor;
};

// Takes off a trailing "m", then reads the rest as a note in octave 3: "F#m" becomes "F#3" and
// minor, "Bb" becomes "Bb3" and major. The size check keeps a lone "m" from being cut down to an
// empty name. Only major and minor triads can be written.
Chord ParseChord(const std::string& name) {
  const bool minor = name.size() > 1 && name.back() == 'm';
  const int root = sy::NoteNumber(name.substr(0, minor ? name.size() - 1 : name.size()) + "3");
  if (root < 0) throw std::logic_error("sound library: bad chord '" + name + "'");
  return {root, minor};
}

// Returns the start times in seconds of a pattern's hits. At 120 bpm a step is 0.125 s, so an 'x'
// at index 8 of a one-bar pattern sounds at 1.0 s and again every 2 s.
std::vector<double> DrumHits(const std::string& pattern, std::size_t steps, double step, const char* song) {
  std::string hits;
  // A mistyped character is dropped here rather than reported, but it leaves the pattern a step
  // short, and the length check below then throws.
  for (char c : pattern) {
    if (c == 'x' || c == '.') hits += c;
  }
  if (hits.empty()) return {};
  if (hits.size() != 16 && hits.size() != steps) {
    throw std::logic_error(std::string("sound library: song ") + song + ": drum pattern of " +
                           std::to_string(hits.size()) + " steps");
  }
  std::vector<double> times;
  for (std::size_t i = 0; i < steps; ++i) {
    // Each time is computed from the step index instead of being summed up, so rounding errors do
    // not build up over a long song.
    if (hits[i % hits.size()] == 'x') times.push_back(static_cast<double>(i) * step);
  }
  return times;
}

// Mixes melody, harmony, arpeggio, bass and drums onto one timeline, then finishes the mix as a
// loop or as a one-shot. A pattern of the wrong length or an unreadable chord throws
// std::logic_error, which leaves the builder through MakeClip.
Signal RenderSong(const Song& song) {
  // A step is a quarter of a beat. At 112 bpm it lasts about 0.134 s, so eight chords make 128
  // steps and about 17.1 s.
  const double step = 60.0 / song.bpm / 4.0;
  const std::size_t steps = song.chords.size() * 16;
  const double length = static_cast<double>(steps) * step;
  for (const std::string* voice : {&song.melody, &song.harmony}) {
    // A voice that is too short or too long would slide against the chords and drums, so it is
    // refused instead of being padded or cut. An empty voice is let through.
    if (!voice->empty() && sy::PatternSteps(*voice) != steps) {
      throw std::logic_error(std::string("sound library: song ") + song.name + ": a voice has " +
                             std::to_string(sy::PatternSteps(*voice)) + " steps, expected " + std::to_string(steps));
    }
  }
  // Starts at the exact song length; MixInto has to lengthen it where a note or echo rings past
  // the end, as the loop branch below folds that overhang back.
  Signal mix = sy::Silence(length, kRate);

  // Plays both the melody and the harmony. With brass set, leadWave and leadDuty have no effect.
  auto lead = [&](double hz, double seconds, double velocity, int) {
    return song.brass ? Brass(hz, seconds, velocity) : Lead(hz, seconds, velocity, song.leadWave, song.leadDuty);
  };
  {  // each voice is let go of once it is in the mix
    Signal melody = sy::Sequence(sy::ParsePattern(song.melody, step), lead, length, kRate);
    // The echo comes three steps later, a dotted eighth: at 140 bpm about 0.32 s. Only the melody
    // gets it; the harmony is mixed dry.
    if (song.echo) melody = sy::Echo(std::move(melody), step * 3.0, 0.3, 0.3);
    sy::MixInto(mix, melody, 0.0, song.leadGain);
  }
  if (!song.harmony.empty()) {
    sy::MixInto(mix, sy::Sequence(sy::ParsePattern(song.harmony, step), lead, length, kRate), 0.0, song.harmonyGain);
  }

  std::vector<sy::Note> arp;
  std::vector<sy::Note> bass;
  for (std::size_t bar = 0; bar < song.chords.size(); ++bar) {
    const Chord chord = ParseChord(song.chords[bar]);
    const double start = static_cast<double>(bar) * 16.0 * step;
    // A minor third is 3 semitones above the root, a major third 4. The fifth is 7 above in both.
    const int third = chord.root + (chord.minor ? 3 : 4);
    const int fifth = chord.root + 7;
    // Four notes, one per step, repeated on each beat. For C (48) they are 48, 52, 55 and 64,
    // raised below by two octaves to 72, 76, 79 and 88. Each lasts 0.7 of a step, so the notes
    // stay apart, and the first of every beat is the loudest.
    const int shape[4] = {chord.root, third, fifth, third + 12};
    for (int k = 0; k < 16 && song.arp; ++k) {
      arp.push_back({start + k * step, step * 0.7, shape[k % 4] + 24, k % 4 == 0 ? 1.0 : 0.7});
    }
    const int low = chord.root - 12;
    switch (song.bass) {
      case BassStyle::Roots:
        // Two notes to the bar, root then fifth: for C, 36 and 43. Each lasts 7.5 of its 8 steps,
        // leaving a small gap before the next. The chord's third is not played, so major and minor
        // sound alike in this style.
        bass.push_back({start, step * 7.5, low, 1.0});
        bass.push_back({start + 8 * step, step * 7.5, fifth - 12, 0.9});
        break;
      case BassStyle::Eighths:
        for (int k = 0; k < 16; k += 2) bass.push_back({start + k * step, step * 1.6, low, k % 4 == 0 ? 1.0 : 0.8});
        break;
      case BassStyle::Octaves:
        // Changes between the low root on the beat and the octave above it between beats: for C,
        // 36, 48, 36, 48 and so on, a note every two steps.
        for (int k = 0; k < 16; k += 2) bass.push_back({start + k * step, step * 1.6, k % 4 == 0 ? low : low + 12, 0.9});
        break;
    }
  }
  auto arpVoice = [](double hz, double seconds, double velocity, int) { return Arp(hz, seconds, velocity); };
  auto bassVoice = [](double hz, double seconds, double velocity, int) { return Bass(hz, seconds, velocity); };
  // With song.arp off the note list is empty and this adds no notes.
  sy::MixInto(mix, sy::Sequence(arp, arpVoice, length, kRate), 0.0, song.arpGain);
  sy::MixInto(mix, sy::Sequence(bass, bassVoice, length, kRate), 0.0, song.bassGain);

  // Each drum is made once and mixed in at every hit, so all hits of a drum are alike. The table
  // below points at these locals and at the song's strings instead of copying them.
  const Signal kick = sy::Kick(0.3, kRate);
  const Signal snare = sy::Snare(0.2, 7, kRate);
  const Signal hat = sy::HiHat(0.05, 11, kRate);
  const Signal crash = sy::LowPass(sy::HiHat(1.4, 13, kRate), 9000.0);
  const std::pair<const std::string*, std::pair<const Signal*, double>> drums[] = {
      {&song.kick, {&kick, 1.0}}, {&song.snare, {&snare, 0.6}}, {&song.hat, {&hat, 0.35}}, {&song.crash, {&crash, 0.5}}};
  for (const auto& [pattern, sound] : drums) {
    for (double t : DrumHits(*pattern, steps, step, song.name)) {
      sy::MixInto(mix, *sound.first, t, sound.second * song.drumGain);
    }
  }

  // Folding comes first: it brings the mix back to exactly the song length, and the circular
  // effects need that length to carry their own tails from the end into the start. A plain reverb
  // here would leave the start dry and make the seam audible.
  if (song.loop) {
    mix = sy::FoldLoop(std::move(mix), length);  // note tails and echoes wrap onto the start
    // Reverb and low pass as if the loop had always been playing, in place.
    mix = sy::CircularInPlace(std::move(mix), sy::ReverbStage(0.4, song.reverb, kRate),
                              sy::FilterStage(sy::FilterType::LowPass, 10000.0, 0.7071, kRate));
  } else {
    // The reverb goes on before the resize, so its tail fills the seconds kept after the last bar;
    // a shorter mix is padded with zeros. At 160 bpm two bars last 3 s, and a tail of 1.0 keeps 4
    // s. The fade takes the last 0.4 s, so a tail shorter than that would let it cut into the last
    // bar.
    mix = sy::LowPass(sy::Reverb(std::move(mix), 0.5, song.reverb), 10000.0);
    mix.samples.resize(static_cast<std::size_t>((length + song.tail) * kRate), 0.0f);
    mix = sy::Fade(std::move(mix), 0.0, 0.4);
  }
  return sy::Normalize(std::move(mix), 0.7);
}

// ---------------------------------------------------------------------------
// Music

Signal MenuLoop() {
  Song s;
  s.name = "menu";
  s.bpm = 112;
  s.chords = {"C", "G", "Am", "F", "C", "G", "F", "G"};
  // Each token is one step, "-" and "." included, and "|" only marks the bars: eight bars of 16
  // tokens for the eight chords. RenderSong throws if a token is lost or added.
  s.melody =
      "e5 - - - g5 - - - c6 - b5 - g5 - - - | d5 - - - g5 - - - b5 - a5 - g5 - - - | "
      "c5 - - - e5 - - - a5 - g5 - e5 - - - | f5 - - - a5 - g5 - f5 - e5 - d5 - - - | "
      "e5 - - - g5 - - - c6 - d6 - e6 - - - | d6 - - - b5 - - - g5 - a5 - b5 - - - | "
      "c6 - - - a5 - - - f5 - g5 - a5 - - - | g5 - - - - - - - d5 - - - . . . .";
  s.kick = "x.......x.......";
  s.snare = "....x.......x...";
  s.hat = "..x...x...x...x.";
  s.bass = BassStyle::Roots;
  s.leadDuty = 0.25;
  s.drumGain = 0.4;
  return RenderSong(s);
}

Signal GameplayLoop1() {
  Song s;
  s.name = "gameplay 1";
  s.bpm = 140;
  // The closing E is major, so its third is G sharp, which is why the last bar of the melody uses
  // g#5. The arpeggio plays that third too, so a change to this chord has to be matched in the
  // melody.
  s.chords = {"Am", "F", "C", "G", "Am", "F", "G", "E"};
  s.melody =
      "a4 - c5 - e5 - a5 - g5 - e5 - c5 - e5 - | f5 - - - a5 - - - g5 - f5 - e5 - c5 - | "
      "e5 - g5 - c6 - - - b5 - g5 - e5 - g5 - | d5 - - - g5 - b5 - d6 - - - b5 - - - | "
      "a5 - - - e5 - a5 - c6 - b5 - a5 - e5 - | f5 - a5 - c6 - a5 - g5 - f5 - e5 - f5 - | "
      "g5 - - - d5 - g5 - b5 - a5 - g5 - d5 - | e5 - g#5 - b5 - - - e6 - - - b5 - g#5 -";
  s.kick = "x.....x.x.......";
  s.snare = "....x.......x...";
  s.hat = "x.x.x.x.x.x.x.x.";
  s.bass = BassStyle::Octaves;
  return RenderSong(s);
}

Signal GameplayLoop2() {
  Song s;
  s.name = "gameplay 2";
  // At 150 bpm a step is exactly 0.1 s, so the eight bars loop every 12.8 s.
  s.bpm = 150;
  s.chords = {"Em", "C", "G", "D", "Em", "C", "D", "B"};
  s.melody =
      "e5 - . e5 g5 - e5 - b5 - a5 - g5 - f#5 - | e5 - - - c5 - e5 - g5 - - - e5 - - - | "
      "d5 - . d5 g5 - b5 - d6 - b5 - a5 - g5 - | f#5 - - - a5 - - - d5 - e5 - f#5 - - - | "
      "g5 - - - b5 - - - e6 - d6 - b5 - g5 - | c6 - - - g5 - e5 - g5 - c6 - e6 - - - | "
      "d6 - - - a5 - f#5 - a5 - d6 - f#5 - - - | d#5 - - - f#5 - - - b5 - - - a5 - f#5 -";
  s.kick = "x...x...x...x...";
  s.snare = "....x.......x..x";
  s.hat = "xxx.xxx.xxx.xxx.";
  s.bass = BassStyle::Eighths;
  s.leadDuty = 0.25;
  return RenderSong(s);
}

Signal CalmLoop() {
  Song s;
  s.name = "calm";
  s.bpm = 100;
  s.chords = {"F", "Dm", "Bb", "C", "F", "Dm", "Bb", "C"};
  s.melody =
      "a5 - - - - - c6 - a5 - - - f5 - - - | d5 - - - f5 - - - a5 - - - - - - - | "
      "bb5 - - - a5 - - - f5 - - - d5 - - - | e5 - - - g5 - - - c6 - - - - - - - | "
      "c6 - - - a5 - - - c6 - d6 - c6 - - - | a5 - - - f5 - - - d5 - f5 - a5 - - - | "
      "bb5 - - - d6 - - - c6 - bb5 - a5 - - - | g5 - - - - - - - e5 - - - - - - -";
  s.kick = "x.........x.....";
  s.snare = "....x.......x...";
  s.hat = "x...x...x...x...";
  s.bass = BassStyle::Roots;
  s.leadWave = Wave::Triangle;
  // A triangle carries less energy than a square of the same peak, so the lead is mixed well above
  // the default 0.26.
  s.leadGain = 0.4;
  s.drumGain = 0.3;
  s.reverb = 0.25;
  return RenderSong(s);
}

Signal LevelCompleteSting() {
  Song s;
  s.name = "level complete";
  s.bpm = 160;
  s.chords = {"C", "C"};
  s.melody = "c5 e5 g5 c6 - - g5 - c6 - - - e6 - - - | g6 - - - - - - - - - - - . . . .";
  s.harmony = "g4 c5 e5 g5 - - e5 - g5 - - - c6 - - - | e6 - - - - - - - - - - - . . . .";
  s.kick = "x.......x....... | x...............";
  // The roll on the last four steps of the first bar leads into the crash and kick on step 16, 1.5
  // s in. These patterns are written for both bars, 32 steps, because a 16-step one would repeat
  // in the second.
  s.snare = "............xxxx | ................";
  s.crash = "................ | x...............";
  s.bass = BassStyle::Roots;
  s.loop = false;
  s.tail = 1.0;
  return RenderSong(s);
}

Signal LevelFailedSting() {
  Song s;
  s.name = "level failed";
  s.bpm = 130;
  // With the arpeggio off and the Roots bass, the minor third of this chord is not heard. Turning
  // the arpeggio on would bring in E flat against the e4 that ends the melody.
  s.chords = {"Cm", "Cm"};
  s.melody = "g4 - - - - . f#4 - - - - . f4 - - - | e4 - - - - - - - - - - - . . . .";
  s.kick = "x.....x.....x... | x...............";
  s.bass = BassStyle::Roots;
  s.arp = false;
  s.echo = false;
  s.leadDuty = 0.5;
  s.loop = false;
  s.tail = 0.6;
  return RenderSong(s);
}

Signal CarRewardFanfare() {
  Song s;
  s.name = "car reward";
  s.bpm = 140;
  s.chords = {"C", "C"};
  s.melody = "g4 . g4 . g4 . c5 - - - - . g4 - c5 - | e5 - - - - - - - - - - - . . . .";
  s.harmony = "e4 . e4 . e4 . g4 - - - - . e4 - g4 - | c5 - - - - - - - - - - - . . . .";
  // One bar only, so it repeats: the kick falls on the start of both bars, while the snare and
  // crash are written out in full.
  s.kick = "x...............";
  s.snare = "........x.x.xxxx | ................";
  s.crash = "................ | x...............";
  s.bass = BassStyle::Roots;
  s.brass = true;
  s.arp = false;
  s.echo = false;
  s.leadGain = 0.3;
  s.harmonyGain = 0.2;
  s.loop = false;
  s.tail = 1.0;
  return RenderSong(s);
}

// ---------------------------------------------------------------------------
// Interface effects

Signal PurchaseBlip() {
  const sy::Adsr adsr{.attack = 0.002, .decay = 0.03, .sustain = 0.6, .release = 0.03};
  // The 0.09 s tone is the 0.06 s note plus its 0.03 s release, so the first blip has died away
  // where the second is joined on and the join does not click.
  Signal a = sy::Envelope(sy::Tone({.wave = Wave::Square, .fromHz = 988, .duty = 0.25}, 0.09), adsr, 0.06);
  Signal b = sy::Envelope(sy::Tone({.wave = Wave::Square, .fromHz = 1319, .duty = 0.25}, 0.14), adsr, 0.09);
  return sy::Normalize(sy::Concat({a, b}), 0.6);
}

Signal BackClick() {
  // Five half-lives of 0.014 s fit into the 0.07 s tone, which leaves about 3 % of its level for
  // the closing fade.
  Signal tone = sy::Decay(sy::Tone({.fromHz = 900, .toHz = 350}, 0.07), 0.014);
  Signal tick = sy::Decay(sy::BandPass(sy::Noise(0.02, 21), 3000, 1.2), 0.003);
  return sy::Normalize(sy::Fade(sy::Mix({tone, sy::Gain(tick, 0.6)}), 0.0005, 0.01), 0.75);
}

Signal ForwardChime() {
  Signal s = sy::Silence(0.5, kRate);
  sy::MixInto(s, Bell(sy::MidiToHz(84), 0.4, 0.1), 0.0);     // C6
  // Starts at 0.08 s and lasts 0.42 s, so it ends with the 0.5 s buffer; the echo is added to both
  // bells afterwards.
  sy::MixInto(s, Bell(sy::MidiToHz(91), 0.42, 0.12), 0.08);  // G6
  return sy::Normalize(sy::Echo(std::move(s), 0.09, 0.2, 0.2), 0.8);
}

Signal ButtonTap() {
  Signal s = sy::Tone({.wave = Wave::Triangle, .fromHz = 1250, .toHz = 1000}, 0.04);
  return sy::Normalize(sy::Fade(sy::Decay(std::move(s), 0.01), 0.001, 0.008), 0.7);
}

Signal MenuWhoosh() {
  const double length = 0.6;
  Signal noise = sy::Filter(sy::Noise(length, 31, sy::NoiseColor::Pink), sy::FilterType::BandPass, 250, 3200, 1.4);
  Signal swell = sy::Tone({.fromHz = 1.0 / (2.0 * length)}, length);  // half a sine: rises and falls
  // Squaring the half sine makes it leave and reach zero gently: a quarter of the way in, 0.707
  // becomes 0.5. The swell is silent at both ends, so the whoosh needs no fade of its own.
  for (float& x : swell.samples) x *= x;
  Signal low = sy::Gain(sy::Tone({.fromHz = 500, .toHz = 180}, length), 0.15);
  return sy::Normalize(sy::Multiply(sy::Mix({noise, low}), swell), 0.75);
}

// ---------------------------------------------------------------------------
// Rewards and course events

Signal CoinStep() {
  // The first tone keeps its full level up to the join and only the second dies away, so the pair
  // sounds like one coin with a step up in pitch.
  Signal a = sy::Tone({.wave = Wave::Square, .fromHz = 988, .duty = 0.5}, 0.04);
  Signal b = sy::Decay(sy::Tone({.wave = Wave::Square, .fromHz = 1319, .duty = 0.5}, 0.09), 0.03);
  return sy::Normalize(sy::Fade(sy::Concat({a, b}), 0.001, 0.01), 0.45);
}

Signal CoinSpent() {
  // The buffer begins as this 0.04 s tick; the bells mixed in at 0.03 and 0.07 s lengthen it to
  // about 0.52 s.
  Signal s = sy::Decay(sy::HighPass(sy::Noise(0.04, 51), 2000), 0.008);
  sy::MixInto(s, Bell(sy::MidiToHz(96), 0.45, 0.09), 0.03);   // C7
  sy::MixInto(s, Bell(sy::MidiToHz(100), 0.45, 0.09), 0.07);  // E7
  s = sy::LowPass(std::move(s), 9000);
  return sy::Normalize(sy::Echo(std::move(s), 0.06, 0.3, 0.3), 0.8);
}

Signal DailyRewardJingle() {
  Signal s = sy::Silence(1.3, kRate);
  const int run[] = {72, 76, 79, 84, 88};  // C5 E5 G5 C6 E6
  for (int i = 0; i < 5; ++i) {
    Signal note = sy::Decay(sy::Tone({.wave = Wave::Square, .fromHz = sy::MidiToHz(run[i]), .duty = 0.25}, 0.25), 0.06);
    sy::MixInto(s, sy::Fade(std::move(note), 0.002, 0.02), 0.07 * i, 0.5);
  }
  // The run's last note starts at 0.28 s, and this chord follows at 0.38 s. It has faded by 1.18
  // s, inside the 1.3 s buffer.
  for (int midi : {84, 88, 91}) sy::MixInto(s, Bell(sy::MidiToHz(midi), 0.8, 0.25), 0.38, 0.5);
  Dice dice(61);
  for (int i = 0; i < 10; ++i) {  // sparkles
    // Pitches fall between 2400 and 4000 Hz and starts between 0.4 and 1.0 s, so even the latest
    // sparkle ends before the buffer does.
    sy::MixInto(s, Bell(2400 + 1600 * dice.Next(), 0.12, 0.02), 0.4 + 0.6 * dice.Next(), 0.15);
  }
  return sy::Normalize(sy::Reverb(std::move(s), 0.4, 0.2), 0.8);
}

Signal WaterSplash() {
  const double length = 1.2;
  Signal body = sy::Filter(sy::Noise(length, 41), sy::FilterType::LowPass, 7000, 350, 0.8);
  body = sy::Fade(sy::Decay(std::move(body), 0.2), 0.008, 0.1);
  Dice dice(43);
  for (int i = 0; i < 14; ++i) {  // bubbles: short rising sine chirps
    const double hz = 350 + 500 * dice.Next();
    Signal bubble = sy::Decay(sy::Tone({.fromHz = hz, .toHz = hz * 2.2}, 0.05), 0.012);
    // The level drops with the bubble's number, from 0.25 for the first to about 0.09 for the
    // last. The start times are drawn at random, so a quiet bubble may come before a loud one.
    sy::MixInto(body, sy::Fade(std::move(bubble), 0.001, 0.005), 0.12 + 0.8 * dice.Next(), 0.25 * (1.0 - 0.05 * i));
  }
  return sy::Normalize(std::move(body), 0.85);
}

Signal BoostRush() {
  const double length = 0.8;
  Signal saw = sy::LowPass(sy::Tone({.wave = Wave::Saw, .fromHz = 110, .toHz = 440}, length), 2200);
  Signal air = sy::Filter(sy::Noise(length, 71), sy::FilterType::BandPass, 500, 4500, 1.0);
  Signal s = sy::Mix({sy::Gain(saw, 0.5), sy::Gain(air, 1.2)});
  s = sy::Envelope(std::move(s), {.attack = 0.04, .decay = 0.2, .sustain = 0.8, .release = 0.3});
  return sy::Normalize(std::move(s), 0.85);
}

Signal BoostZap() {
  Signal s = sy::Tone({.wave = Wave::Square, .fromHz = 220, .toHz = 1320, .duty = 0.3}, 0.35);
  s = sy::Envelope(std::move(s), {.attack = 0.005, .decay = 0.1, .sustain = 0.6, .release = 0.1});
  // Softened before the echo, so the repeats are as mellow as the first sound.
  s = sy::LowPass(std::move(s), 5000);
  return sy::Normalize(sy::Echo(std::move(s), 0.1, 0.35, 0.4), 0.8);
}

Signal VictoryTaDa() {
  Signal s = sy::Silence(1.6, kRate);
  const int run[] = {72, 76, 79, 84, 88, 91};
  // The notes start 0.045 s apart and last 0.07 s, so they overlap slightly. The sixth ends at
  // 0.295 s, just before the chord enters at 0.3 s.
  for (int i = 0; i < 6; ++i) {
    Signal note = sy::Tone({.wave = Wave::Square, .fromHz = sy::MidiToHz(run[i]), .duty = 0.25}, 0.07);
    sy::MixInto(s, sy::Envelope(std::move(note), {.attack = 0.002, .decay = 0.02, .sustain = 0.7, .release = 0.02}),
                0.045 * i, 0.45);
  }
  for (int midi : {72, 76, 79, 84}) {  // the closing chord
    Signal note = Lead(sy::MidiToHz(midi), 0.8, 1.0, Wave::Square, 0.5);
    sy::MixInto(s, sy::Decay(std::move(note), 0.35), 0.3, 0.25);
  }
  return sy::Normalize(sy::Reverb(std::move(s), 0.5, 0.2), 0.8);
}

Signal CheckPointDing() {
  Signal s = sy::Silence(0.5, kRate);
  sy::MixInto(s, Bell(sy::MidiToHz(88), 0.3, 0.08), 0.0);   // E6
  // Ends at 0.51 s, a little past the buffer made above, so the sound relies on MixInto to
  // lengthen it.
  sy::MixInto(s, Bell(sy::MidiToHz(93), 0.42, 0.12), 0.09);  // A6
  return sy::Normalize(std::move(s), 0.8);
}

// ---------------------------------------------------------------------------
// Stunt voice: a buzzy source through moving vowel resonances.

Signal Syllable(double seconds, const std::vector<sy::GlidePoint>& pitch, const std::vector<sy::FormantPoint>& vowel,
                double breath, std::uint32_t seed) {
  Signal voice = sy::Glide({.wave = Wave::Saw, .vibratoHz = 6.0, .vibratoCents = 30}, pitch, seconds);
  voice = sy::LowPass(std::move(voice), 4000);
  Signal air = sy::Gain(sy::Noise(seconds, seed), 0.12);
  // The burst lasts 0.08 s and the voice fades in over 0.06 s, so the breath is heard first. It
  // goes into the air signal, before the formant filter, and so takes on the colour of the vowel.
  if (breath > 0.0) {  // an "h" or "wh" onset
    Signal h = sy::Fade(sy::Noise(0.08, seed + 1), 0.01, 0.05);
    sy::MixInto(air, h, 0.0, breath);
    voice = sy::Fade(std::move(voice), 0.06, 0.0);
  }
  Signal s = sy::FormantFilter(sy::Mix({voice, air}), vowel, 9.0);
  return sy::Envelope(std::move(s), {.attack = 0.03, .decay = 0.1, .sustain = 0.85, .release = 0.12});
}

// Picks one of four shouts, built from one or two syllables, and gives it a short reverb. In the
// first, the pitch of the second syllable peaks at 0.4 of its 0.5 s, which is 0.2 s after it
// starts.
Signal StuntVoice(int which) {
  using sy::kVowelA, sy::kVowelE, sy::kVowelI, sy::kVowelO, sy::kVowelU;
  Signal s;
  switch (which) {
    case 0:  // "woo-hoo!"
      s = sy::Concat({Syllable(0.3, {{0, 210}, {1, 290}}, {{0, kVowelU}, {1, kVowelO}}, 0.4, 81), sy::Silence(0.04),
                      Syllable(0.5, {{0, 320}, {0.4, 430}, {1, 360}}, {{0, kVowelO}, {1, kVowelU}}, 0.6, 83)});
      break;
    case 1:  // "yeah!"
      s = Syllable(0.6, {{0, 270}, {0.3, 320}, {1, 220}}, {{0, kVowelI}, {0.3, kVowelE}, {0.6, kVowelA}, {1, kVowelA}},
                   0.0, 85);
      break;
    case 2:  // "whoa!"
      s = Syllable(0.7, {{0, 230}, {0.4, 340}, {1, 260}}, {{0, kVowelU}, {0.3, kVowelO}, {0.7, kVowelA}, {1, kVowelA}},
                   0.5, 87);
      break;
    // Takes index 3 and anything above, so raising kStuntVoiceClips past 4 would add clips that
    // all sound like this one.
    default:  // "yahoo!"
      s = sy::Concat({Syllable(0.26, {{0, 250}, {1, 300}}, {{0, kVowelI}, {0.5, kVowelA}, {1, kVowelA}}, 0.0, 89),
                      Syllable(0.55, {{0, 380}, {0.5, 490}, {1, 420}}, {{0, kVowelO}, {1, kVowelU}}, 0.6, 91)});
      break;
  }
  return sy::Normalize(sy::Reverb(std::move(s), 0.3, 0.12), 0.8);
}
// The library fills its stuntVo table by the same constant, so the recipes and the names it looks
// up stay in step. The crash count below works the same way.
constexpr int kStuntVoices = kStuntVoiceClips;

// The finish's voice: "we-did-it!", three rising syllables.
Signal CelebrationVoice() {
  using sy::kVowelA, sy::kVowelE, sy::kVowelI, sy::kVowelO, sy::kVowelU;
  // Each syllable starts higher than the one before it ended: 240 to 270, 280 to 320, then 340 up
  // to 460 Hz. With the two gaps the shout lasts 1.1 s before the reverb.
  Signal s = sy::Concat({Syllable(0.22, {{0, 240}, {1, 270}}, {{0, kVowelU}, {1, kVowelE}}, 0.0, 93), sy::Silence(0.03),
                         Syllable(0.22, {{0, 280}, {1, 320}}, {{0, kVowelI}, {1, kVowelI}}, 0.3, 95), sy::Silence(0.03),
                         Syllable(0.6, {{0, 340}, {0.3, 460}, {1, 380}}, {{0, kVowelI}, {0.4, kVowelA}, {1, kVowelO}},
                                  0.6, 97)});
  return sy::Normalize(sy::Reverb(std::move(s), 0.35, 0.14), 0.8);
}

// ---------------------------------------------------------------------------
// Crashes

Signal Thump(double seconds, double fromHz, double toHz, std::uint32_t seed) {
  // The half-lives scale with the length: 0.9 s gives 0.162 s for the tone and 0.108 s for the
  // noise. The tone is therefore down to about 2 % at the end, whatever the length.
  Signal body = sy::Decay(sy::Tone({.fromHz = fromHz, .toHz = toHz}, seconds), seconds * 0.18);
  Signal thud = sy::Decay(sy::LowPass(sy::Noise(seconds, seed, sy::NoiseColor::Brown), 500), seconds * 0.12);
  return sy::Fade(sy::Mix({body, sy::Gain(thud, 0.8)}), 0.002, 0.05);
}

// Every variant starts with the same deep thump and adds its own layer. The variant's number goes
// into the dice seed, which sets how long the metal partials ring and where the debris falls.
Signal Crash(int which) {
  Signal s = Thump(0.9, 95, 35, 101);
  Dice dice(103 + static_cast<std::uint32_t>(which));
  switch (which) {
    case 0: {  // heavy thump with a crunch
      Signal crunch = sy::Decay(sy::BandPass(sy::Noise(0.5, 105), 1400, 0.8), 0.06);
      sy::MixInto(s, crunch, 0.005, 0.7);
      break;
    }
    case 1: {  // metal: inharmonic ringing partials
      const double partials[][2] = {{523, 0.3}, {1371, 0.25}, {2219, 0.18}, {3307, 0.12}, {4190, 0.08}};
      for (const auto& p : partials) {
        // Each partial gets its own half-life between 0.12 and 0.22 s, so they do not fade
        // together. They run to 1.11 s and lengthen the 0.9 s thump.
        sy::MixInto(s, sy::Decay(sy::Tone({.fromHz = p[0]}, 1.1), 0.12 + 0.1 * dice.Next()), 0.01, p[1]);
      }
      sy::MixInto(s, sy::Decay(sy::HighPass(sy::Noise(0.3, 107), 2500), 0.04), 0.0, 0.4);
      break;
    }
    default: {  // debris: scattered clatter after the hit
      for (int i = 0; i < 12; ++i) {
        Signal grain = sy::Decay(sy::BandPass(sy::Noise(0.08, 109 + static_cast<std::uint32_t>(i)),
                                              1500 + 3000 * dice.Next(), 2.0),
                                 0.015);
        // The product of two draws leans towards zero, so the clatter crowds in just after the hit
        // and thins out: starts lie between 0.05 and 0.65 s and average about 0.2 s. Later grains
        // are also quieter, from 0.5 down to 0.17.
        sy::MixInto(s, grain, 0.05 + 0.6 * dice.Next() * dice.Next(), 0.5 * (1.0 - 0.06 * i));
      }
      break;
    }
  }
  return sy::Normalize(sy::Fade(std::move(s), 0.0, 0.1), 0.9);
}
constexpr int kCrashes = kCrashClips;

Signal LowCrash() {
  Signal s = Thump(0.35, 120, 50, 111);
  sy::MixInto(s, sy::Decay(sy::BandPass(sy::Noise(0.1, 113), 900, 0.9), 0.02), 0.0, 0.5);
  return sy::Normalize(std::move(s), 0.8);
}

Signal GearClick() {
  Signal s = sy::Decay(sy::BandPass(sy::Noise(0.03, 121), 2600, 2.0), 0.004);
  Signal clunk = sy::Mix({sy::Decay(sy::BandPass(sy::Noise(0.06, 123), 900, 1.5), 0.012),
                          sy::Decay(sy::Tone({.fromHz = 180, .toHz = 120}, 0.06), 0.015)});
  // The clunk follows the click by 0.045 s and ends at 0.105 s; the resize pads the sound to 0.15
  // s.
  sy::MixInto(s, clunk, 0.045, 0.9);
  s.samples.resize(static_cast<std::size_t>(0.15 * kRate), 0.0f);
  return sy::Normalize(sy::Fade(std::move(s), 0.0005, 0.02), 0.8);
}

// ---------------------------------------------------------------------------
// Vehicle loops. One second each; every periodic part has a whole number of
// cycles in it and the filters run circularly, so the loops have no seam.

struct EngineVoice {
  // A whole number, so the firings fill the one-second loop evenly; it must be above zero, as the
  // period is divided by it.
  int firingsPerSecond;
  // Must not be empty, as it is indexed modulo its size. Its length should divide
  // firingsPerSecond, or the rhythm would jump at the seam: here 4 goes into 28, and 2 into 44 and
  // 88.
  std::vector<double> pattern;  // firing strengths, repeating
  double resonanceHz;           // exhaust pipe ring
  double cutoffHz;              // muffler
  double noise;                 // combustion roughness
  double whine;                 // saw tone at the firing rate
  double drive;                 // saturation
  std::uint32_t seed;
};

// Builds one second of engine sound: short pressure pulses, noise that swells with each firing and
// an optional saw tone go together through the exhaust and muffler filters.
Signal EngineLoop(const EngineVoice& v) {
  const std::size_t n = kRate;  // one second
  Signal pulses{kRate, std::vector<float>(n, 0.0f)};
  Signal envelope{kRate, std::vector<float>(n, 0.0f)};
  Dice dice(v.seed);
  // Kept as a fraction: 28 firings are 1575 samples apart, but 44 are about 1002.27. Rounding each
  // start on its own keeps the spacing error below a sample instead of adding it up over the
  // second.
  const double period = static_cast<double>(n) / v.firingsPerSecond;
  const auto pulseLength = static_cast<std::size_t>(0.0015 * kRate);
  const auto ringLength = static_cast<std::size_t>(period);
  for (int k = 0; k < v.firingsPerSecond; ++k) {
    const double strength = v.pattern[static_cast<std::size_t>(k) % v.pattern.size()] * (0.9 + 0.2 * dice.Next());
    const auto at = static_cast<std::size_t>(std::llround(k * period));
    for (std::size_t i = 0; i < pulseLength; ++i) {  // a half-sine pressure pulse
      // The modulo carries a pulse that crosses the end of the buffer over to its start, where the
      // next round of the loop expects it.
      pulses.samples[(at + i) % n] += static_cast<float>(strength * std::sin(3.14159265 * i / pulseLength));
    }
    for (std::size_t i = 0; i < ringLength; ++i) {
      // Falls to about 2 % (e^-4) over one firing period, so the noise comes in bursts, one per
      // firing, and has nearly gone when the next begins.
      envelope.samples[(at + i) % n] += static_cast<float>(strength * std::exp(-4.0 * i / ringLength));
    }
  }
  Signal rough = sy::Multiply(sy::Noise(1.0, v.seed + 1), envelope);
  Signal source = sy::Mix({pulses, sy::Gain(rough, v.noise)});
  if (v.whine > 0.0) {
    sy::MixInto(source, sy::Tone({.wave = Wave::Saw, .fromHz = static_cast<double>(v.firingsPerSecond)}, 1.0), 0.0,
                v.whine);
  }
  Signal s = sy::Circular(source, [&v](Signal x) {
    // The ring must be taken before the next line moves x away. The other loops that split one
    // input into several filters keep the same order: copies first, the move last.
    Signal ring = sy::BandPass(x, v.resonanceHz, 2.0);
    Signal body = sy::LowPass(std::move(x), v.cutoffHz, 0.9);
    return sy::Saturate(sy::Mix({sy::Gain(body, 1.0), sy::Gain(ring, 1.5)}), v.drive);
  });
  // The pulses all push the same way, which leaves an offset. It is removed after the saturation,
  // in a second circular pass so that the seam stays closed.
  s = sy::Circular(s, [](Signal x) { return sy::HighPass(std::move(x), 30.0); });  // no DC offset
  return sy::Normalize(std::move(s), 0.7);
}

// The engine layers rise from 28 to 44 to 88 firings a second, with brighter filters, more noise
// and more drive each time. Only the upper two have the saw tone. The seeds are two apart because
// EngineLoop also uses seed + 1.
Signal IdleEngine() { return EngineLoop({28, {1.0, 0.65, 0.9, 0.55}, 160, 700, 0.5, 0.0, 2.0, 131}); }
Signal LowEngine() { return EngineLoop({44, {1.0, 0.85}, 220, 1300, 0.7, 0.05, 2.5, 133}); }
Signal HighEngine() { return EngineLoop({88, {1.0, 0.92}, 320, 2600, 0.9, 0.12, 3.0, 135}); }

Signal NitroHiss() {
  Signal noise = sy::Noise(1.0, 141);
  Signal flutter = sy::Tone({.fromHz = 12.0}, 1.0);  // whole cycles in the loop
  // Turns the sine's -1..1 into a gain between 0.70 and 1.00, so the hiss flutters without ever
  // dropping out.
  for (float& x : flutter.samples) x = 0.85f + 0.15f * x;
  Signal s = sy::Circular(noise, [](Signal x) {
    Signal hiss = sy::BandPass(sy::HighPass(x, 900), 3500, 0.6);
    Signal roar = sy::LowPass(std::move(x), 250);
    return sy::Mix({hiss, sy::Gain(roar, 0.6)});
  });
  return sy::Normalize(sy::Multiply(std::move(s), flutter), 0.6);
}

// Tyre loops, one second each like the engine layers.

// A sliding tyre: a squeal (a narrow resonance that wanders a little) over road hiss.
Signal TyreSkid() {
  Signal noise = sy::Noise(1.0, 151);
  Signal wobble = sy::Tone({.fromHz = 7.0}, 1.0);
  // A gain between 0.6 and 1.0, seven times a second: it moves the loudness, while the resonances
  // below stay at 1850 and 2720 Hz.
  for (float& x : wobble.samples) x = 0.8f + 0.2f * x;
  Signal s = sy::Circular(noise, [](Signal x) {
    // So narrow a band lets through little of the noise, hence the gains of 4.0 and 2.5 against
    // 0.3 for the broad hiss.
    Signal squeal = sy::BandPass(x, 1850, 18.0);
    Signal squeal2 = sy::BandPass(x, 2720, 14.0);
    Signal hiss = sy::BandPass(std::move(x), 4200, 0.8);
    return sy::Mix({sy::Gain(squeal, 4.0), sy::Gain(squeal2, 2.5), sy::Gain(hiss, 0.3)});
  });
  return sy::Normalize(sy::Multiply(std::move(s), wobble), 0.6);
}

// Rolling on tarmac: a low even rumble.
Signal StreetRoll() {
  Signal s = sy::Circular(sy::Noise(1.0, 153, sy::NoiseColor::Brown), [](Signal x) {
    // Brown noise is strongest at the very bottom; the high pass removes that part, which would
    // otherwise take up most of the normalised level.
    return sy::LowPass(sy::HighPass(std::move(x), 60), 420, 0.9);
  });
  return sy::Normalize(std::move(s), 0.5);
}

// Rolling on dirt, sand or grass: rumble with stones and grit crackling under the tyre.
Signal DirtRoll() {
  const std::size_t n = kRate;
  Signal grit{kRate, std::vector<float>(n, 0.0f)};
  Dice dice(155);
  // Scatters 90 grains of 176 samples (4 ms) each, wrapped around the seam. Every grain sample
  // takes a draw from the dice, so changing the grain length also moves all the grains after the
  // first.
  for (int k = 0; k < 90; ++k) {
    const auto at = static_cast<std::size_t>(dice.Next() * static_cast<double>(n - 1));
    const double strength = 0.3 + 0.7 * dice.Next();
    const auto len = static_cast<std::size_t>(0.004 * kRate);
    for (std::size_t i = 0; i < len; ++i)
      grit.samples[(at + i) % n] += static_cast<float>(strength * std::exp(-6.0 * i / len) * (dice.Next() * 2.0 - 1.0));
  }
  Signal rumble = sy::Noise(1.0, 157, sy::NoiseColor::Brown);
  Signal s = sy::Circular(sy::Mix({sy::Gain(rumble, 0.8), grit}), [](Signal x) {
    Signal low = sy::LowPass(x, 300, 0.8);
    Signal crackle = sy::BandPass(std::move(x), 2200, 0.9);
    return sy::Mix({low, sy::Gain(crackle, 1.4)});
  });
  return sy::Normalize(std::move(s), 0.55);
}

// Sirens of the light bar: a slow wail and a quick yelp, each a whole number of
// sweeps so they loop.
Signal Siren(int which) {
  const double seconds = which == 0 ? 2.0 : 1.2;
  const int sweeps = which == 0 ? 1 : 4;
  std::vector<sy::GlidePoint> points;
  // Each sweep goes from 620 Hz up to its peak at mid-sweep. For the yelp, the second of four
  // sweeps starts at 0.25 and peaks at 0.375 of the length. The point added after the loop brings
  // the pitch back to 620 Hz, where the next round starts.
  for (int k = 0; k < sweeps; ++k) {
    const double a = static_cast<double>(k) / sweeps, b = (k + 0.5) / sweeps;
    points.push_back({a, 620});
    points.push_back({b, which == 0 ? 1450.0 : 1250.0});
  }
  points.push_back({1.0, 620});
  Signal tone = sy::Glide({.wave = Wave::Square, .duty = 0.5}, points, seconds);
  Signal s = sy::Circular(tone, [](Signal x) { return sy::LowPass(std::move(x), 2400, 0.8); });
  return sy::Normalize(std::move(s), 0.5);
}

}  // namespace

// The table of all clips, made on first use and not changed afterwards, so pointers to its entries
// stay valid while the program runs; the loader's jobs and FindRecipe rely on that.
const std::vector<ClipRecipe>& ClipRecipes() {
  static const std::vector<ClipRecipe> entries = [] {
    // Each entry is a name, whether it loops, and its builder. The names are the keys by which
    // StartSoundLibrary fills its fields and ranks the jobs, so a rename must be made there too.
    // The loop flag must agree with the builder: MakeClip trims clips marked false, which would
    // break a seamless loop.
    std::vector<ClipRecipe> e = {
        {"bgClips[0]", true, MenuLoop},
        {"bgClips[1]", true, GameplayLoop1},
        {"bgClips[2]", true, GameplayLoop2},
        {"bgClips[3]", true, CalmLoop},
        {"bgClips[4]", false, LevelCompleteSting},
        {"bgClips[5]", false, LevelFailedSting},
        {"sfxClips[0]", false, PurchaseBlip},
        {"sfxClips[1]", false, BackClick},
        {"sfxClips[2]", false, ForwardChime},
        {"sfxClips[3]", false, ButtonTap},
        {"sfxClips[4]", false, MenuWhoosh},
        {"coinSound", false, CoinStep},
        {"coinSpent", false, CoinSpent},
        {"dailyReward", false, DailyRewardJingle},
        {"carRewardClip", false, CarRewardFanfare},
        {"waterSound", false, WaterSplash},
        {"boost", false, BoostRush},
        {"boost2", false, BoostZap},
        {"victory", false, VictoryTaDa},
        {"checkPoint", false, CheckPointDing},
        {"IdleEngine", true, IdleEngine},
        {"LowEngine", true, LowEngine},
        {"HighEngine", true, HighEngine},
        {"lowCrash", false, LowCrash},
        {"nitro", true, NitroHiss},
        {"switchGear", false, GearClick},
        {"tyreSkid", true, TyreSkid},
        {"streetRoll", true, StreetRoll},
        {"dirtRoll", true, DirtRoll},
        {"siren[0]", true, [] { return Siren(0); }},
        {"siren[1]", true, [] { return Siren(1); }},
        {"celebrationVO", false, CelebrationVoice},
    };
    for (int i = 0; i < kStuntVoices; ++i) {
      // The index is captured by value, because the builder runs long after this loop has ended.
      e.push_back({"stuntVo[" + std::to_string(i) + "]", false, [i] { return StuntVoice(i); }});
    }
    for (int i = 0; i < kCrashes; ++i) {
      e.push_back({"deathClips[" + std::to_string(i) + "]", false, [i] { return Crash(i); }});
    }
    return e;
  }();
  return entries;
}

// Compares the exact name, entry by entry, and returns a pointer into the static table, which the
// caller must not delete; nullptr when no name matches.
const ClipRecipe* FindRecipe(std::string_view name) {
  for (const ClipRecipe& r : ClipRecipes()) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

// Decides by the name's start, so the two stings bgClips[4] and [5] count as music, while
// carRewardClip does not, although RenderSong makes it too. The loader uses the answer for its
// memory estimate and to choose what to compress.
bool IsMusic(const ClipRecipe& recipe) { return recipe.name.rfind("bgClips[", 0) == 0; }

// Runs the builder afresh on each call, on the calling thread, and lets its exceptions through.
engine::AudioClipPtr MakeClip(const ClipRecipe& recipe) {
  sy::Signal s = recipe.build();
  // The near-silent end of a one-shot is cut off, and short fades of 1 ms in and 3 ms out keep the
  // new edges from clicking. A loop is left alone: a changed length or a faded edge would be heard
  // on every round.
  if (!recipe.loop) s = sy::Fade(sy::TrimTail(std::move(s), 0.001), 0.001, 0.003);
  return sy::ToClip(std::move(s), recipe.name);
}

const std::vector<std::string>& SoundClipNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const ClipRecipe& r : ClipRecipes()) out.push_back(r.name);
    return out;
  }();
  return names;
}

// An unknown name counts as not looping and is not reported.
bool IsLoopingClip(std::string_view name) {
  const ClipRecipe* r = FindRecipe(name);
  return r && r->loop;
}

// Makes a single clip at once, past the cache and the worker threads, so the caller waits for the
// synthesis and gets a new clip on each call. An unknown name is logged and gives nullptr.
std::shared_ptr<engine::AudioClip> BuildSoundClip(std::string_view name) {
  const ClipRecipe* r = FindRecipe(name);
  if (!r) {
    engine::log::Error("sound library: no clip named '" + std::string(name) + "'");
    return nullptr;
  }
  return MakeClip(*r);
}

}  // namespace game
