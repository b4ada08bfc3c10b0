/*
 * Builds sounds as vectors of samples: generators fill a Signal, shaping functions take it by
 * value and pass it on, MixInto and Sequence lay results on a timeline, and the clip functions
 * clamp them into an AudioClip. Lengths in seconds become sample counts through one rounding
 * helper, so equal times give equal counts. Filters, echo and reverb carry memory from sample to
 * sample and must see the samples in time order. Nothing here resamples, so signals that are
 * combined need the same rate.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace engine::synth {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Rounds to the nearest sample: 0.0005 s at 44100 Hz is 22.05, giving 22. Zero, negative and NaN
// lengths give 0, which keeps a negative value away from the unsigned cast.
std::size_t Frames(double seconds, int rate) {
  return seconds > 0.0 ? static_cast<std::size_t>(std::llround(seconds * rate)) : 0;
}

// Band-limiting correction for a step at phase 0 (see polyBLEP oscillators).
double Blep(double t, double dt) {
  // t is the phase in 0..1 and dt the phase step per sample. In the first step after the wrap the
  // correction climbs from -1 back to 0.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  // In the last step before the wrap it climbs from 0 to 1. A saw subtracts it, so its drop from 1
  // to -1 is spread over two samples and passes through 0.
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

struct Rng {
  std::uint32_t state;
  // Xorshift never leaves state 0, so a seed of 0 is replaced by a nonzero constant.
  explicit Rng(std::uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
  double Next() {  // -1..1
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

constexpr std::size_t kCoefficientStep = 16;  // samples between cutoff updates in a sweep

// Grows a signal to `size` samples (new ones 0). The buffer is reserved to the size (plus
// `slack`) instead of the vector's doubling, so a long signal (music) that grows by its
// tail does not hold twice its length.
void GrowTo(std::vector<float>& v, std::size_t size, std::size_t slack = 0) {
  // Only grows; callers that want a shorter signal use resize themselves.
  if (size <= v.size()) return;
  if (size > v.capacity()) v.reserve(size + slack);
  v.resize(size, 0.0f);
}

}  // namespace

FilterStage::FilterStage(FilterType type, double hz, double q, int rate) { Set(type, hz, q, rate); }

// Replaces the coefficients but leaves z1_ and z2_ alone, so a sweep can call it in the middle of
// a signal without the jump a cleared state would cause.
void FilterStage::Set(FilterType type, double hz, double q, int rate) {
  // The cutoff stays under half the rate (at 44100 Hz the cap is 19845 Hz). Above half the rate
  // sin(w) would turn negative, alpha with it, and the filter would become unstable. The floor on
  // q avoids a division by zero.
  hz = std::clamp(hz, 10.0, 0.45 * rate);
  q = std::max(q, 0.05);
  const double w = kTwoPi * hz / rate;
  const double cw = std::cos(w);
  const double alpha = std::sin(w) / (2.0 * q);
  const double a0 = 1.0 + alpha;
  switch (type) {
    case FilterType::LowPass:
      b0_ = (1.0 - cw) / 2.0;
      b1_ = 1.0 - cw;
      b2_ = b0_;
      break;
    case FilterType::HighPass:
      b0_ = (1.0 + cw) / 2.0;
      b1_ = -(1.0 + cw);
      b2_ = b0_;
      break;
    case FilterType::BandPass:  // 0 dB at the centre
      b0_ = alpha;
      b1_ = 0.0;
      b2_ = -alpha;
      break;
  }
  // Scaling by a0 lets Process treat the leading feedback coefficient as 1.
  b0_ /= a0;
  b1_ /= a0;
  b2_ /= a0;
  a1_ = -2.0 * cw / a0;
  a2_ = (1.0 - alpha) / a0;
}

Signal Silence(double seconds, int rate) { return Signal{rate, std::vector<float>(Frames(seconds, rate), 0.0f)}; }

namespace {

// The oscillator core: `hzAt(u)` gives the frequency at fraction u of the length.
template <typename HzAt>
Signal Oscillate(const Osc& osc, double seconds, int rate, HzAt hzAt) {
  Signal out{rate, std::vector<float>(Frames(seconds, rate))};
  const std::size_t n = out.samples.size();
  // Wraps any start phase into 0..1, negative ones too: -0.25 becomes 0.75.
  double phase = osc.phase - std::floor(osc.phase);
  for (std::size_t i = 0; i < n; ++i) {
    // Dividing by n - 1 makes u exactly 1 on the last sample, so a sweep arrives at its target; a
    // one-sample signal uses 0 instead of dividing by zero.
    const double u = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
    double hz = hzAt(u);
    if (osc.vibratoCents != 0.0 && osc.vibratoHz > 0.0) {
      const double t = static_cast<double>(i) / rate;
      // 1200 cents are an octave, so the swing is even in pitch: a depth of 100 takes 440 Hz up to
      // about 466 Hz at the crest.
      hz *= std::exp2(osc.vibratoCents / 1200.0 * std::sin(kTwoPi * osc.vibratoHz * t));
    }
    // Cycles per sample, capped at 0.5 (half the sample rate). The cap also keeps Blep's two
    // correction zones from overlapping, and at 0 neither zone is entered, so Blep never divides
    // by zero.
    const double dt = std::clamp(hz / rate, 0.0, 0.5);
    double v = 0.0;
    switch (osc.wave) {
      case Wave::Sine: v = std::sin(kTwoPi * phase); break;
      case Wave::Saw: v = 2.0 * phase - 1.0 - Blep(phase, dt); break;
      case Wave::Square: {
        const double duty = std::clamp(osc.duty, 0.01, 0.99);
        // Phase measured from the falling edge: at phase == duty it wraps to 0, so the second Blep
        // smooths the drop as the first smooths the rise.
        double fall = phase + 1.0 - duty;
        fall -= std::floor(fall);
        v = (phase < duty ? 1.0 : -1.0) + Blep(phase, dt) - Blep(fall, dt);
        // A pulse of any duty cycle without DC, still peaking at 1.
        const double offset = 2.0 * duty - 1.0;
        // With duty 0.25 the offset is -0.5: the high part becomes 1.5 / 1.5 = 1 and the low part
        // -0.5 / 1.5 = -1/3, which average to 0 over a period.
        v = (v - offset) / (1.0 + std::abs(offset));
        break;
      }
      // Starts at -1 and peaks at phase 0.5. It has corners but no jumps, so it goes without Blep.
      case Wave::Triangle: v = 1.0 - 4.0 * std::abs(phase - 0.5); break;
    }
    out.samples[i] = static_cast<float>(v);
    // Adding up steps, rather than computing phase from time, keeps the wave continuous while the
    // frequency changes.
    phase += dt;
    phase -= std::floor(phase);
  }
  return out;
}

double Between(double a, double b, double u, Sweep sweep) {
  if (a == b) return a;
  // Equal ratios in equal times: from 100 to 400 the middle is 200, where the linear branch gives
  // 250. A ratio needs both ends above 0; otherwise the linear branch is taken.
  if (sweep == Sweep::Exponential && a > 0.0 && b > 0.0) return a * std::pow(b / a, u);
  return a + (b - a) * u;
}

}  // namespace

Signal Tone(const Osc& osc, double seconds, int rate) {
  const double to = osc.toHz > 0.0 ? osc.toHz : osc.fromHz;
  return Oscillate(osc, seconds, rate, [&](double u) { return Between(osc.fromHz, to, u, osc.sweep); });
}

Signal Glide(const Osc& osc, const std::vector<GlidePoint>& points, double seconds, int rate) {
  if (points.empty()) return Silence(seconds, rate);
  // Expects points sorted by `at`, since the first pair ending after u is used. The frequency is
  // held before the first point and after the last. Two points at the same fraction make a jump,
  // because the pair between them is never chosen.
  return Oscillate(osc, seconds, rate, [&](double u) {
    if (u <= points.front().at) return points.front().hz;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
      const auto& a = points[k];
      const auto& b = points[k + 1];
      if (u < b.at) return Between(a.hz, b.hz, b.at > a.at ? (u - a.at) / (b.at - a.at) : 1.0, osc.sweep);
    }
    return points.back().hz;
  });
}

Signal Noise(double seconds, std::uint32_t seed, NoiseColor color, int rate) {
  Signal out{rate, std::vector<float>(Frames(seconds, rate))};
  Rng rng(seed);
  double b0 = 0, b1 = 0, b2 = 0, brown = 0;
  for (float& x : out.samples) {
    const double white = rng.Next();
    switch (color) {
      case NoiseColor::White: x = static_cast<float>(white); break;
      case NoiseColor::Pink:  // three-pole approximation of a -3 dB/octave slope
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        x = static_cast<float>((b0 + b1 + b2 + white * 0.1848) * 0.2);
        break;
      case NoiseColor::Brown:  // leaky integral
        // The factor below 1 pulls the sum back towards 0; a plain running sum would wander off
        // without limit.
        brown = 0.995 * brown + white * 0.06;
        x = static_cast<float>(brown);
        break;
    }
  }
  // The summed colours peak wherever the random run takes them, so they are scaled by their
  // measured peak. White noise is already within -1..1.
  if (color != NoiseColor::White) out = Normalize(std::move(out), 1.0);
  return out;
}

Signal Filter(Signal s, FilterType type, double fromHz, double toHz, double q) {
  const std::size_t n = s.samples.size();
  const bool sweep = toHz > 0.0 && toHz != fromHz && n > 1;
  FilterStage f(type, fromHz, q, s.rate);
  for (std::size_t i = 0; i < n; ++i) {
    // Recomputing pow, sin and cos for each sample would be costly, so the cutoff is held for 16
    // samples, about 0.36 ms at 44100 Hz.
    if (sweep && i % kCoefficientStep == 0) {
      const double u = static_cast<double>(i) / static_cast<double>(n - 1);
      // A sweep from 200 to 3200 Hz passes 800 Hz halfway. The ratio requires fromHz above 0.
      f.Set(type, fromHz * std::pow(toHz / fromHz, u), q, s.rate);
    }
    s.samples[i] = static_cast<float>(f.Process(s.samples[i]));
  }
  return s;
}

Signal FormantFilter(const Signal& source, const std::vector<FormantPoint>& path, double q) {
  Signal out{source.rate, std::vector<float>(source.samples.size())};
  // Without points the result is silence of the source's length.
  if (path.empty()) return out;
  FilterStage f1, f2, f3;
  Formants now = path.front().formants;
  const std::size_t n = source.samples.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i % kCoefficientStep == 0) {
      const double u = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
      // The last point applies unless a pair ending after u is found below, so the path must be
      // sorted by `at`.
      now = path.back().formants;
      for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        const auto& a = path[k];
        const auto& b = path[k + 1];
        if (u < b.at) {
          // The clamp holds the first point's formants until its time comes: with a first point at
          // 0.2, u = 0 gives a negative weight, raised to 0.
          const double w = b.at > a.at ? std::clamp((u - a.at) / (b.at - a.at), 0.0, 1.0) : 1.0;
          auto lerp = [w](double x, double y) { return x + (y - x) * w; };
          now = {lerp(a.formants.f1, b.formants.f1), lerp(a.formants.f2, b.formants.f2),
                 lerp(a.formants.f3, b.formants.f3), lerp(a.formants.g2, b.formants.g2),
                 lerp(a.formants.g3, b.formants.g3)};
          break;
        }
      }
      // A lower q makes the first resonance wider than the other two.
      f1.Set(FilterType::BandPass, now.f1, q * 0.6, source.rate);
      f2.Set(FilterType::BandPass, now.f2, q, source.rate);
      f3.Set(FilterType::BandPass, now.f3, q, source.rate);
    }
    const double x = source.samples[i];
    // The three filters run side by side on the same input and are summed; the first has gain 1,
    // the others g2 and g3.
    out.samples[i] = static_cast<float>(f1.Process(x) + now.g2 * f2.Process(x) + now.g3 * f3.Process(x));
  }
  return out;
}

Signal Envelope(Signal s, const Adsr& adsr, double gateSeconds) {
  const double release = std::max(adsr.release, 0.0);
  // A 1 s signal with a 0.2 s release is held for 0.8 s, so its length does not change.
  if (gateSeconds < 0.0) gateSeconds = std::max(0.0, s.Seconds() - release);
  const std::size_t total = Frames(gateSeconds + release, s.rate);
  if (total > s.samples.size()) GrowTo(s.samples, total);
  else s.samples.resize(total);
  // Floors of 10 microseconds, less than one sample at 44100 Hz, keep the divisions in `held`
  // defined for zero times.
  const double attack = std::max(adsr.attack, 1e-5);
  const double decay = std::max(adsr.decay, 1e-5);
  auto held = [&](double t) {
    if (t < attack) return t / attack;
    t -= attack;
    if (t < decay) return 1.0 + (adsr.sustain - 1.0) * (t / decay);
    return adsr.sustain;
  };
  // The release falls from the level reached at the gate, not from the sustain level. With a 0.1 s
  // attack and a 0.05 s gate it starts at 0.5, so letting go early makes no jump.
  const double atGate = held(gateSeconds);
  for (std::size_t i = 0; i < total; ++i) {
    const double t = static_cast<double>(i) / s.rate;
    double level = t < gateSeconds ? held(t) : atGate * std::max(0.0, 1.0 - (t - gateSeconds) / std::max(release, 1e-5));
    s.samples[i] = static_cast<float>(s.samples[i] * level);
  }
  return s;
}

Signal Decay(Signal s, double halfLife) {
  if (halfLife <= 0.0) return Gain(std::move(s), 0.0);
  // The factor per sample: a half-life of 0.5 s at 44100 Hz spans 22050 samples, and k multiplied
  // by itself that often is 0.5.
  const double k = std::exp2(-1.0 / (halfLife * s.rate));
  double level = 1.0;
  for (float& x : s.samples) {
    x = static_cast<float>(x * level);
    level *= k;
  }
  return s;
}

Signal TrimTail(Signal s, double threshold) {
  std::size_t end = s.samples.size();
  while (end > 0 && std::abs(s.samples[end - 1]) <= threshold) --end;
  // A signal that never exceeds the threshold ends up empty.
  s.samples.resize(end);
  return s;
}

Signal Fade(Signal s, double inSeconds, double outSeconds) {
  const std::size_t n = s.samples.size();
  // Each ramp is limited to the signal's length; where the two overlap, both factors apply.
  const std::size_t in = std::min(Frames(inSeconds, s.rate), n);
  const std::size_t out = std::min(Frames(outSeconds, s.rate), n);
  // With a ramp of 4 samples the factors are 0, 0.25, 0.5 and 0.75, and the next sample has full
  // level. The fade out mirrors this, so the last sample is 0.
  for (std::size_t i = 0; i < in; ++i) s.samples[i] *= static_cast<float>(i) / static_cast<float>(in);
  for (std::size_t i = 0; i < out; ++i) s.samples[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
  return s;
}

Signal Gain(Signal s, double gain) {
  for (float& x : s.samples) x = static_cast<float>(x * gain);
  return s;
}

Signal Normalize(Signal s, double peak) {
  const double p = Peak(s);
  // Silent and empty signals have no peak to divide by.
  if (p <= 0.0) return s;
  return Gain(std::move(s), peak / p);
}

Signal Saturate(Signal s, double drive) {
  if (drive <= 0.0) return s;
  // Makes full scale map to full scale. With drive 2 an input of 0.5 becomes tanh(1) / tanh(2),
  // about 0.79, while 1 stays 1.
  const double norm = 1.0 / std::tanh(drive);
  for (float& x : s.samples) x = static_cast<float>(std::tanh(x * drive) * norm);
  return s;
}

Signal Multiply(Signal a, const Signal& b) {
  // Cut to the shorter length first, so the loop cannot read past the end of b.
  a.samples.resize(std::min(a.samples.size(), b.samples.size()));
  for (std::size_t i = 0; i < a.samples.size(); ++i) a.samples[i] *= b.samples[i];
  return a;
}

double Peak(const Signal& s) {
  double p = 0.0;
  for (float x : s.samples) p = std::max(p, static_cast<double>(std::abs(x)));
  return p;
}

double Rms(const Signal& s) {
  if (s.samples.empty()) return 0.0;
  double sum = 0.0;
  for (float x : s.samples) sum += static_cast<double>(x) * x;
  return std::sqrt(sum / static_cast<double>(s.samples.size()));
}

void MixInto(Signal& dst, const Signal& src, double atSeconds, double gain) {
  // Counted at dst's rate, with a negative start taken as 0. For a later start src must not be dst
  // itself, because growing dst would also lengthen the loop over src.
  const std::size_t at = Frames(atSeconds, dst.rate);
  const std::size_t end = at + src.samples.size();
  GrowTo(dst.samples, end, end / 8);  // notes mixed in time order grow it a little at a time
  for (std::size_t i = 0; i < src.samples.size(); ++i) {
    dst.samples[at + i] += static_cast<float>(src.samples[i] * gain);
  }
}

Signal Mix(std::initializer_list<Signal> parts) {
  Signal out{parts.size() ? parts.begin()->rate : kDefaultRate, {}};
  for (const Signal& p : parts) MixInto(out, p);
  return out;
}

Signal Concat(std::initializer_list<Signal> parts) {
  Signal out{parts.size() ? parts.begin()->rate : kDefaultRate, {}};
  for (const Signal& p : parts) out.samples.insert(out.samples.end(), p.samples.begin(), p.samples.end());
  return out;
}

Signal Echo(Signal s, double delaySeconds, double feedback, double wet) {
  const std::size_t d = std::max<std::size_t>(1, Frames(delaySeconds, s.rate));
  // Feedback below 1 makes the repeats die away, which keeps the tail computed next finite: 0.95
  // needs 135 repeats.
  feedback = std::clamp(feedback, 0.0, 0.95);
  // Smallest n with feedback^n at or below 0.001: for 0.5 the quotient is 9.97, so 10 repeats.
  // Without feedback there is a single one.
  const std::size_t repeats =
      feedback > 0.0 ? static_cast<std::size_t>(std::ceil(std::log(0.001) / std::log(feedback))) : 1;
  const std::size_t total = s.samples.size() + d * repeats;
  GrowTo(s.samples, total);
  // The last d steps of the dry input and of the wet signal, in place of whole copies.
  std::vector<float> dry(d, 0.0f);
  std::vector<double> delayed(d, 0.0);
  for (std::size_t i = 0, at = 0; i < total; ++i) {
    const float x = s.samples[i];
    // Slot `at` still holds the values from d samples ago and must be read before it is
    // overwritten. With feedback 0.5 and wet 0.5, a lone 1 returns as 0.5, 0.25 and 0.125 after d,
    // 2d and 3d samples.
    const double echo = i < d ? 0.0 : dry[at] + feedback * delayed[at];
    dry[at] = x;
    delayed[at] = echo;
    s.samples[i] = x + static_cast<float>(wet * echo);
    if (++at == d) at = 0;
  }
  return s;
}

namespace {
// Unequal delays keep the combs' echoes from falling together and ringing at one pitch.
constexpr double kCombMs[4] = {29.7, 37.1, 41.1, 43.7};
constexpr double kAllPassMs[2] = {5.0, 1.7};
constexpr double kDamp = 0.3;
}  // namespace

ReverbStage::ReverbStage(double roomSize, double wet, int rate) : wet_(wet) {
  roomSize = std::clamp(roomSize, 0.0, 1.0);
  const double scale = 0.6 + 0.8 * roomSize;
  // Stays at or below 0.92, so the combs always decay. A roomSize of 0.5 gives scale 1.0, feedback
  // 0.82 and a tail of 1.3 s.
  g_ = 0.72 + 0.2 * roomSize;
  tail_ = Frames(0.3 + 2.0 * roomSize, rate);
  // At scale 1.0 and 44100 Hz the first comb holds 1310 slots. At least one slot is kept, since
  // the stage reads a slot before it advances.
  for (double ms : kCombMs)
    combs_.push_back({std::vector<double>(std::max<std::size_t>(1, Frames(ms * scale / 1000.0, rate)), 0.0)});
  for (double ms : kAllPassMs)
    allPasses_.push_back({std::vector<double>(std::max<std::size_t>(1, Frames(ms / 1000.0, rate)), 0.0)});
}

// Schroeder: four damped combs side by side, then two all-passes in a row.
float ReverbStage::operator()(float x) {
  const double in = x;
  double sum = 0.0;
  for (Line& c : combs_) {
    double& slot = c.slots[c.at];
    const double out = slot;
    // A one-pole low-pass inside the feedback path: each trip round the comb loses more treble, as
    // reflections do in a room.
    c.low = out * (1.0 - kDamp) + c.low * kDamp;
    slot = in + g_ * c.low;
    sum += out * 0.25;
    if (++c.at == c.slots.size()) c.at = 0;
  }
  // All-passes leave the level of each frequency alone and only spread the echoes in time, making
  // the combs' regular pattern denser.
  for (Line& a : allPasses_) {
    double& slot = a.slots[a.at];
    const double out = -0.7 * sum + slot;
    slot = sum + 0.7 * out;
    sum = out;
    if (++a.at == a.slots.size()) a.at = 0;
  }
  // The dry sample keeps its full level; wet_ scales the reflections only.
  return x + static_cast<float>(wet_ * sum);
}

Signal Reverb(Signal s, double roomSize, double wet) {
  ReverbStage room(roomSize, wet, s.rate);
  // The zeros appended here feed the stage after the input ends, letting the tail ring out.
  GrowTo(s.samples, s.samples.size() + room.TailFrames());
  for (float& x : s.samples) x = room(x);
  return s;
}

Signal FoldLoop(Signal s, double loopSeconds) {
  const std::size_t n = std::max<std::size_t>(1, Frames(loopSeconds, s.rate));
  const std::size_t size = s.samples.size();
  // In place: each loop sample is 0 plus the samples that fall on it, in time order.
  for (std::size_t i = 0; i < std::min(n, size); ++i) s.samples[i] = 0.0f + s.samples[i];
  GrowTo(s.samples, n);
  // Reads only from n upwards and writes only below n, so no sample is changed before it is read.
  // With n = 4 and 10 samples, 4 and 8 land on 0, and 5 and 9 on 1.
  for (std::size_t i = n; i < size; ++i) s.samples[i % n] += s.samples[i];
  s.samples.resize(n);
  return s;
}

Signal CrossfadeLoop(Signal s, double fadeSeconds) {
  // At most half the signal, so the faded start and the tail blended into it never overlap.
  const std::size_t f = std::min(Frames(fadeSeconds, s.rate), s.samples.size() / 2);
  if (f == 0) return s;
  const std::size_t loop = s.samples.size() - f;
  for (std::size_t i = 0; i < f; ++i) {
    // Sine and cosine weights keep the summed power constant for unrelated material. At the start
    // the tail dominates, so the loop's last sample is followed by nearly the one that came after
    // it originally. With 10 samples and a fade of 2, samples 8 and 9 blend into 0 and 1.
    const double w = (static_cast<double>(i) + 0.5) / static_cast<double>(f) * std::numbers::pi / 2.0;
    s.samples[i] = static_cast<float>(s.samples[i] * std::sin(w) + s.samples[loop + i] * std::cos(w));
  }
  s.samples.resize(loop);
  return s;
}

Signal Circular(const Signal& loop, const std::function<Signal(Signal)>& effect) {
  const std::size_t n = loop.samples.size();
  Signal twice{loop.rate, loop.samples};
  twice.samples.insert(twice.samples.end(), loop.samples.begin(), loop.samples.end());
  Signal out = effect(std::move(twice));
  // Brings the result to exactly two loops, whatever tail the effect added, before the first is
  // dropped. The second loop already carries the echoes and filter state left by the first.
  out.samples.resize(2 * n, 0.0f);
  out.samples.erase(out.samples.begin(), out.samples.begin() + static_cast<std::ptrdiff_t>(n));
  return out;
}

// Twelve notes double the frequency: 69 gives 440 Hz and 60 about 261.6 Hz.
double MidiToHz(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }

int NoteNumber(std::string_view name) {
  if (name.size() < 2) return -1;
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  if (letter < 'a' || letter > 'g') return -1;
  int semitone = kSemitone[letter - 'a'];
  std::size_t i = 1;
  if (name[i] == '#') {
    ++semitone;
    ++i;
  } else if (name[i] == 'b' && i + 1 < name.size()) {
    --semitone;
    ++i;
  }
  // Exactly one digit must remain, so "C10" and "C-1" are refused. For "C#" the length test fails
  // first, and name[i] is not read past the end.
  if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
  const int octave = name[i] - '0';
  // "Bb3" gives 4 * 12 + 10 = 58. Accidentals may cross the octave ("Cb4" is 59), and the lowest
  // name, "Cb0", gives 11, so -1 cannot be mistaken for a note.
  return (octave + 1) * 12 + semitone;
}

namespace {
template <typename Fn>
void ForEachToken(std::string_view pattern, Fn fn) {
  std::size_t i = 0;
  while (i < pattern.size()) {
    while (i < pattern.size() && std::isspace(static_cast<unsigned char>(pattern[i]))) ++i;
    std::size_t j = i;
    while (j < pattern.size() && !std::isspace(static_cast<unsigned char>(pattern[j]))) ++j;
    if (j > i) {
      std::string_view token = pattern.substr(i, j - i);
      // A bar line must stand alone between spaces; in "C4|" it stays part of the token.
      if (token != "|") fn(token);
    }
    i = j;
  }
}
}  // namespace

std::size_t PatternSteps(std::string_view pattern) {
  std::size_t steps = 0;
  ForEachToken(pattern, [&](std::string_view) { ++steps; });
  return steps;
}

std::vector<Note> ParsePattern(std::string_view pattern, double stepSeconds, double startSeconds, int transpose,
                               double velocity) {
  std::vector<Note> notes;
  bool holding = false;
  std::size_t step = 0;
  ForEachToken(pattern, [&](std::string_view token) {
    if (token == "-") {
      // After a rest, or before the first note, there is nothing to hold and '-' is just a silent
      // step. With steps of 0.25 s, "C4 - . -" gives one note of 0.5 s.
      if (holding) notes.back().length += stepSeconds;
    } else if (token == ".") {
      holding = false;
    } else {
      const int midi = NoteNumber(token);
      if (midi < 0) throw std::invalid_argument("pattern step " + std::to_string(step) + ": '" + std::string(token) +
                                                "' is not a note, '-' or '.'");
      // The start is computed from the step number instead of added up, so rounding errors do not
      // build up over a long pattern.
      notes.push_back({startSeconds + static_cast<double>(step) * stepSeconds, stepSeconds, midi + transpose, velocity});
      holding = true;
    }
    ++step;
  });
  return notes;
}

Signal Sequence(const std::vector<Note>& notes, const Instrument& instrument, double totalSeconds, int rate) {
  Signal out = Silence(totalSeconds, rate);
  for (const Note& note : notes) {
    // An instrument may return more than note.length, such as a release. If that passes
    // totalSeconds, MixInto lengthens the result; FoldLoop can wrap such tails back.
    MixInto(out, instrument(MidiToHz(note.midi), note.length, note.velocity, rate), note.start);
  }
  return out;
}

Signal Kick(double seconds, int rate) {
  Signal body = Tone({.wave = Wave::Sine, .fromHz = 150.0, .toHz = 42.0}, seconds, rate);
  body = Decay(std::move(body), seconds * 0.3);
  // A fixed seed gives the same short click at the front of each kick.
  Signal click = Decay(LowPass(Noise(0.006, 3, NoiseColor::White, rate), 3000.0), 0.002);
  MixInto(body, click, 0.0, 0.4);
  // The ramps bring both ends to 0, so the drum starts and stops without a click.
  return Fade(std::move(body), 0.001, 0.01);
}

Signal Snare(double seconds, std::uint32_t seed, int rate) {
  // The noise half-life follows the length (0.044 s for 0.2 s), while the tone below always halves
  // in 0.03 s.
  Signal noise = Decay(BandPass(Noise(seconds, seed, NoiseColor::White, rate), 2000.0, 0.7), seconds * 0.22);
  Signal tone = Decay(Tone({.wave = Wave::Triangle, .fromHz = 220.0, .toHz = 160.0}, seconds, rate), 0.03);
  Signal out = Mix({Gain(std::move(noise), 1.6), Gain(std::move(tone), 0.5)});
  return Fade(std::move(out), 0.001, 0.01);
}

Signal HiHat(double seconds, std::uint32_t seed, int rate) {
  Signal noise = HighPass(Noise(seconds, seed, NoiseColor::White, rate), 7000.0);
  return Fade(Decay(std::move(noise), seconds * 0.25), 0.0005, 0.005);
}

std::shared_ptr<AudioClip> ToClip(const Signal& s, std::string name) {
  std::vector<float> samples(s.samples.size());
  std::transform(s.samples.begin(), s.samples.end(), samples.begin(),
                 [](float x) { return std::clamp(x, -1.0f, 1.0f); });
  return AudioClip::FromFloat(std::move(name), 1, s.rate, std::move(samples));
}

std::shared_ptr<AudioClip> ToClip(Signal&& s, std::string name) {
  // Clamps in place and then moves the buffer on, so a long signal is not held twice.
  for (float& x : s.samples) x = std::clamp(x, -1.0f, 1.0f);
  // What grew by tails (reverb, echo) is let go of; a signal of its own size is kept as it is.
  if (s.samples.capacity() - s.samples.size() > s.samples.size() / 16) s.samples.shrink_to_fit();
  return AudioClip::FromFloat(std::move(name), 1, s.rate, std::move(s.samples));
}

std::shared_ptr<AudioClip> ToStereoClip(const Signal& left, const Signal& right, std::string name) {
  const std::size_t n = std::max(left.samples.size(), right.samples.size());
  // Prefilled with zeros, so the shorter side ends in silence. The clip takes its rate from
  // `left`, which `right` must share.
  std::vector<float> samples(2 * n, 0.0f);
  for (std::size_t i = 0; i < n; ++i) {
    if (i < left.samples.size()) samples[2 * i] = std::clamp(left.samples[i], -1.0f, 1.0f);
    if (i < right.samples.size()) samples[2 * i + 1] = std::clamp(right.samples[i], -1.0f, 1.0f);
  }
  return AudioClip::FromFloat(std::move(name), 2, left.rate, std::move(samples));
}

}  // namespace engine::synth
