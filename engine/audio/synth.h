#pragma once
// Small generators for building clips in code: oscillators with sweeps, noise,
// filters, envelopes, mixing, echo and reverb, seamless loops, and a step-pattern
// sequencer. Everything works on mono float signals; results are deterministic
// (noise takes a seed). Functions take signals by value and return the result,
// so chains read top to bottom:
//   auto s = synth::Envelope(synth::Tone({.wave = synth::Wave::Square, .fromHz = 880}, 0.2), {.release = 0.1});
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine::synth {

constexpr int kDefaultRate = 44100;

struct Signal {
  int rate = kDefaultRate;
  std::vector<float> samples;

  std::size_t Size() const { return samples.size(); }
  double Seconds() const { return static_cast<double>(samples.size()) / rate; }
};

Signal Silence(double seconds, int rate = kDefaultRate);

// --- Oscillators -----------------------------------------------------------

enum class Wave { Sine, Square, Saw, Triangle };
enum class Sweep { Exponential, Linear };  // exponential: even steps in pitch

struct Osc {
  Wave wave = Wave::Sine;
  double fromHz = 440.0;
  double toHz = 0.0;  // 0: no sweep
  Sweep sweep = Sweep::Exponential;
  double duty = 0.5;  // square: high part of the period
  double vibratoHz = 0.0;
  double vibratoCents = 0.0;
  double phase = 0.0;  // start phase, 0..1 of a period
};

// Peak amplitude 1 and no DC (a narrow pulse swings unevenly about 0); square
// and saw are band-limited (polyBLEP).
Signal Tone(const Osc& osc, double seconds, int rate = kDefaultRate);

// A tone gliding through frequency points (at fractions 0..1 of its length,
// exponential between points); other settings as in `osc` (its Hz are unused).
struct GlidePoint {
  double at = 0.0;
  double hz = 440.0;
};
Signal Glide(const Osc& osc, const std::vector<GlidePoint>& points, double seconds, int rate = kDefaultRate);

enum class NoiseColor { White, Pink, Brown };
// Peak about 1.
Signal Noise(double seconds, std::uint32_t seed = 1, NoiseColor color = NoiseColor::White, int rate = kDefaultRate);

// --- Filters (resonant biquads; a sweep moves the cutoff exponentially) ----

enum class FilterType { LowPass, HighPass, BandPass };
Signal Filter(Signal s, FilterType type, double fromHz, double toHz = 0.0, double q = 0.7071);
inline Signal LowPass(Signal s, double hz, double q = 0.7071) { return Filter(std::move(s), FilterType::LowPass, hz, 0.0, q); }
inline Signal HighPass(Signal s, double hz, double q = 0.7071) { return Filter(std::move(s), FilterType::HighPass, hz, 0.0, q); }
inline Signal BandPass(Signal s, double hz, double q = 1.0) { return Filter(std::move(s), FilterType::BandPass, hz, 0.0, q); }

// Vowel-like resonances: three band-passes whose centres move along `path`
// (points at fractions 0..1 of the signal's length).
struct Formants {
  double f1 = 500.0, f2 = 1500.0, f3 = 2500.0;
  double g2 = 0.6, g3 = 0.3;  // gains of the second and third formant
};
struct FormantPoint {
  double at = 0.0;
  Formants formants;
};
Signal FormantFilter(const Signal& source, const std::vector<FormantPoint>& path, double q = 8.0);
// Typical adult formant centres.
inline constexpr Formants kVowelA{800, 1200, 2600};
inline constexpr Formants kVowelE{450, 1900, 2600};
inline constexpr Formants kVowelI{300, 2300, 3000};
inline constexpr Formants kVowelO{480, 850, 2600};
inline constexpr Formants kVowelU{330, 700, 2500};

// --- Envelopes and dynamics -------------------------------------------------

struct Adsr {
  double attack = 0.005;
  double decay = 0.05;
  double sustain = 0.8;
  double release = 0.05;
};
// Shapes s as a note held for `gateSeconds` (negative: the whole signal less the
// release) followed by the release; the signal is cut after the release.
Signal Envelope(Signal s, const Adsr& adsr, double gateSeconds = -1.0);
// Exponential decay halving every `halfLife` seconds.
Signal Decay(Signal s, double halfLife);
// Cuts the end after the last sample above `threshold` (absolute level).
Signal TrimTail(Signal s, double threshold = 0.001);
// Linear fade in and fade out.
Signal Fade(Signal s, double inSeconds, double outSeconds);
Signal Gain(Signal s, double gain);
// Scales to the given peak (a silent signal stays silent).
Signal Normalize(Signal s, double peak = 0.9);
// tanh saturation; drive 1 is gentle, 5 is hard.
Signal Saturate(Signal s, double drive);
// Sample-by-sample product (amplitude or ring modulation); the shorter length.
Signal Multiply(Signal a, const Signal& b);
double Peak(const Signal& s);
double Rms(const Signal& s);

// --- Combining ---------------------------------------------------------------

// Adds src into dst starting at `atSeconds`, growing dst as needed.
void MixInto(Signal& dst, const Signal& src, double atSeconds = 0.0, double gain = 1.0);
Signal Mix(std::initializer_list<Signal> parts);
Signal Concat(std::initializer_list<Signal> parts);

// --- Time effects ------------------------------------------------------------

// Feedback echo; the result is longer by the tail (until repeats fall below -60 dB).
Signal Echo(Signal s, double delaySeconds, double feedback, double wet = 0.5);
// Small room reverb (Schroeder: four combs and two all-passes), with tail.
Signal Reverb(Signal s, double roomSize = 0.5, double wet = 0.25);

// --- Loops --------------------------------------------------------------------

// Folds everything past `loopSeconds` back onto the start (note tails, echoes),
// so the loop of exactly that length repeats without a seam.
Signal FoldLoop(Signal s, double loopSeconds);
// Makes any signal loop seamlessly by cross-fading its last `fadeSeconds` into
// its start; the result is shorter by the fade.
Signal CrossfadeLoop(Signal s, double fadeSeconds);

// Applies a causal effect (filter, echo, reverb, saturation) to a loop as if the
// loop had been repeating forever, so the result repeats seamlessly at the same
// length. The effect's memory should be shorter than the loop.
Signal Circular(const Signal& loop, const std::function<Signal(Signal)>& effect);

// --- Effects one sample at a time ----------------------------------------------
// The cores of Filter and Reverb as stages holding only their own memory (filter state,
// delay lines), for chains run over long signals in place: a stage gives exactly what
// its whole-signal function gives for the same samples.

// Transposed direct form II biquad with RBJ cookbook coefficients, fixed cutoff.
class FilterStage {
 public:
  FilterStage() = default;  // passes samples through until Set
  FilterStage(FilterType type, double hz, double q, int rate);
  void Set(FilterType type, double hz, double q, int rate);
  double Process(double x) {
    const double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
  }
  float operator()(float x) { return static_cast<float>(Process(x)); }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double z1_ = 0, z2_ = 0;
};

// Reverb's room: the dry sample plus the wet reflections.
class ReverbStage {
 public:
  ReverbStage(double roomSize, double wet, int rate);
  float operator()(float x);
  // Samples the room rings on after the input ends (what Reverb appends).
  std::size_t TailFrames() const { return tail_; }

 private:
  struct Line {
    std::vector<double> slots;
    std::size_t at = 0;
    double low = 0.0;  // the comb's damping state
  };
  std::vector<Line> combs_, allPasses_;
  double g_, wet_;
  std::size_t tail_;
};

// Circular for a chain of stages (applied left to right), without a doubled copy of the
// loop: the stages run over the loop once to fill their memory and then again, writing
// the loop in place. The same as Circular with the stages' whole-signal functions.
template <typename... Stages>
Signal CircularInPlace(Signal loop, Stages... stages) {
  for (int pass = 0; pass < 2; ++pass) {
    for (float& x : loop.samples) {
      float y = x;
      ((y = stages(y)), ...);
      if (pass == 1) x = y;
    }
  }
  return loop;
}

// --- Notes and sequencing ----------------------------------------------------

double MidiToHz(double note);
// "C4" = 60, "A4" = 69, sharps "C#4", flats "Bb3"; -1 when not a note name.
int NoteNumber(std::string_view name);

struct Note {
  double start = 0.0;   // seconds
  double length = 0.0;  // seconds
  int midi = 60;
  double velocity = 1.0;
};
// A step pattern, one token per step separated by spaces; '|' is ignored (bar
// lines). A note name starts a note, '-' holds the previous one a step longer,
// '.' is a rest. Throws std::invalid_argument naming a bad token.
std::vector<Note> ParsePattern(std::string_view pattern, double stepSeconds, double startSeconds = 0.0,
                               int transpose = 0, double velocity = 1.0);
// Number of steps in a pattern.
std::size_t PatternSteps(std::string_view pattern);

using Instrument = std::function<Signal(double hz, double seconds, double velocity, int rate)>;
// Renders each note with the instrument and mixes them at their start times.
Signal Sequence(const std::vector<Note>& notes, const Instrument& instrument, double totalSeconds,
                int rate = kDefaultRate);

// --- Percussion ----------------------------------------------------------------

Signal Kick(double seconds = 0.3, int rate = kDefaultRate);
Signal Snare(double seconds = 0.2, std::uint32_t seed = 7, int rate = kDefaultRate);
Signal HiHat(double seconds = 0.05, std::uint32_t seed = 11, int rate = kDefaultRate);

// --- Output ----------------------------------------------------------------------

// A mono float clip, samples clamped to -1..1 (a moved-in signal gives its samples up).
std::shared_ptr<AudioClip> ToClip(const Signal& s, std::string name);
std::shared_ptr<AudioClip> ToClip(Signal&& s, std::string name);
// A stereo float clip from two signals (the longer one sets the length).
std::shared_ptr<AudioClip> ToStereoClip(const Signal& left, const Signal& right, std::string name);

}  // namespace engine::synth
