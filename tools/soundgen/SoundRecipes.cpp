/*
 * Turns a text list of sound recipes into rendered sounds. parse reads each line as an output
 * file, a kind and key=value settings, and rejects bad lines with a numbered message. render looks
 * up the kind in a static table of renderer functions and hands the renderer a Settings reader.
 * After rendering, render checks that every key on the line was read. A BadSetting thrown anywhere
 * in that call becomes an error naming the recipe's line and file. Most renderers build a mono
 * sound at RATE, either sample by sample through a lambda or by summing notes into a buffer, and
 * normalise it; music hands off to MusicComposer.
 */
#include "SoundRecipes.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>

#include "MusicComposer.h"

namespace synth::SoundRecipes {
namespace {

// Sets the sample rate of every sound built here; music leaves Request::rate at its own default.
constexpr int RATE = 44100;

// Thrown by Settings and by the renderers, and caught only in render, which adds the recipe's line
// and file to the message.
struct BadSetting {
  std::string message;
};

// The recipe's settings, read with defaults and limits; remembers which keys
// were read so that unknown ones can be reported.
class Settings {
public:
  explicit Settings(const Recipe& r) : m_recipe(r) {}

  // The key is marked as used before the lookup. The fallback is returned without the lo..hi
  // check, so num("freq", 1500, 50, 15000) with no freq gives 1500.
  double num(const char* key, double fallback, double lo, double hi) {
    m_used.insert(key);
    auto it = m_recipe.settings.find(key);
    if (it == m_recipe.settings.end())
      return fallback;
    return parse(key, it->second, lo, hi);
  }
  // Splits on commas and range-checks every item, the fallback included: "72,79" gives {72, 79}.
  // "72,,79" fails on the empty item. "72," is accepted as {72}, because getline yields no
  // trailing empty item. An empty text yields no items and throws.
  std::vector<double> list(const char* key, const char* fallback, double lo, double hi) {
    m_used.insert(key);
    auto it = m_recipe.settings.find(key);
    std::string text = it == m_recipe.settings.end() ? fallback : it->second;
    std::vector<double> values;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
      values.push_back(parse(key, item, lo, hi));
    if (values.empty())
      throw BadSetting{std::string(key) + " needs at least one value"};
    return values;
  }
  std::string text(const char* key, const char* fallback) {
    m_used.insert(key);
    auto it = m_recipe.settings.find(key);
    return it == m_recipe.settings.end() ? fallback : it->second;
  }
  // Only meaningful after the renderer has run, because m_used then holds every key it asked for;
  // a leftover key is one the kind does not know.
  void checkAllUsed() const {
    for (const auto& [key, value] : m_recipe.settings) {
      if (!m_used.count(key))
        throw BadSetting{"the kind " + m_recipe.kind + " has no setting \"" + key + "\""};
    }
  }

private:
  // The whole string must be consumed, so "5x" fails while "1e3" gives 1000. inf and nan are
  // rejected by isfinite, and overflow is rejected through ERANGE.
  static double parse(const char* key, const std::string& s, double lo, double hi) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
      throw BadSetting{std::string(key) + " \"" + s + "\" is not a number"};
    // Both bounds are inclusive. std::to_string prints six decimals, so the message reads like
    // "0.050000..1.000000".
    if (v < lo || v > hi)
      throw BadSetting{std::string(key) + " " + s + " lies outside " + std::to_string(lo) + ".." +
                       std::to_string(hi)};
    return v;
  }
  // A reference: a Settings must not outlive its Recipe, which holds in render, where both live
  // only for the call.
  const Recipe& m_recipe;
  std::set<std::string> m_used;
};

// The sample count is truncated: 0.37 s becomes 16317 samples.
Sound mono(double seconds) {
  Sound s;
  s.channels = 1;
  s.rate = RATE;
  s.samples.assign(static_cast<std::size_t>(seconds * RATE), 0.0f);
  return s;
}

// Normalises first and then fades the edges, so the fades act on the already scaled samples.
void finishOneShot(Sound& s, double peak) {
  normalise(s, peak);
  fadeEdges(s, 0.001, 0.01);
}

// A sound of `seconds` whose samples `sample(t)` gives one after another
// (t: the sample's time).
template <class Sample> Sound sampled(double seconds, Sample& sample) {
  // Samples are computed in index order with t = i / RATE. Filters, oscillators and counters
  // captured by the lambda therefore advance exactly once per sample, in time order.
  Sound s = mono(seconds);
  for (std::size_t i = 0; i < s.samples.size(); ++i)
    s.samples[i] = static_cast<float>(sample(static_cast<double>(i) / RATE));
  return s;
}

// Such a sound normalised to `peak`, with soft edges.
template <class Sample> Sound oneShot(double seconds, double peak, Sample sample) {
  // The lambda is copied here, but the renderers capture by reference, so their filters and
  // generators stay in the renderer's frame, which is still alive during this call.
  Sound s = sampled(seconds, sample);
  finishOneShot(s, peak);
  return s;
}

// A seamless loop of `length` seconds: the samples of `length` and
// `overlap` seconds, normalised to `peak`, the overlap blended into the
// start.
template <class Sample> Sound seamlessLoop(double length, double overlap, double peak, Sample sample) {
  // Renders length plus overlap: the engine defaults of 2.0 + 0.15 s give 94815 samples, and
  // closeLoop is passed 6615 overlap samples. Normalising happens before closeLoop.
  Sound s = sampled(length + overlap, sample);
  normalise(s, peak);
  closeLoop(s, static_cast<std::size_t>(overlap * RATE));
  return s;
}

// A short tick: a decaying tone with a soft noise transient.
Sound click(Settings& p) {
  double hz = p.num("freq", 1500, 50, 15000);
  double length = p.num("length", 0.05, 0.005, 1);
  double peak = p.num("peak", 0.6, 0.05, 1);
  // The seed is truncated to an integer; the 0..1e9 range fits in unsigned.
  Random random(static_cast<unsigned>(p.num("seed", 1, 0, 1e9)));
  Filter f(Filter::Mode::BandPass);
  // The extra 0.01 s leaves room after `length` for the tail.
  return oneShot(length + 0.01, peak, [&](double t) {
    double tone = std::sin(2 * PI * hz * t) * hitEnvelope(t, 0.0008, length);
    double noise = f.process(random.noise(), hz * 2, 1.0, RATE) * hitEnvelope(t, 0.0003, 0.006);
    return tone + 0.5 * noise;
  });
}

// Notes one after another (semitones as MIDI numbers), each a soft tone.
Sound blips(Settings& p) {
  std::vector<double> notes = p.list("notes", "72,79", 20, 120);
  double step = p.num("step", 0.07, 0.01, 2);
  double decay = p.num("decay", 0.25, 0.01, 5);
  double harmonic = p.num("harmonic", 0.3, 0, 1);
  std::string wave = p.text("wave", "sine");
  // Any value above 0.5 starts every note at time 0; at 0.5 or below, note n starts at n * step.
  double chordSpread = p.num("together", 0, 0, 1); // 1: all notes at once
  double peak = p.num("peak", 0.6, 0.05, 1);
  if (wave != "sine" && wave != "triangle" && wave != "square")
    throw BadSetting{"wave must be sine, triangle or square"};
  // list guarantees at least one note, so size() - 1 cannot wrap. With the defaults, 0.07 + 0.25 +
  // 0.05 = 0.37 s.
  double length = (chordSpread > 0.5 ? 0.0 : step * static_cast<double>(notes.size() - 1)) + decay + 0.05;
  Sound s = mono(length);
  for (std::size_t n = 0; n < notes.size(); ++n) {
    double start = chordSpread > 0.5 ? 0.0 : step * static_cast<double>(n);
    double hz = midiToHz(notes[n]);
    Oscillator::Shape shape = wave == "square"     ? Oscillator::Shape::Square
                              : wave == "triangle" ? Oscillator::Shape::Triangle
                                                   : Oscillator::Shape::Sine;
    // Fresh oscillators and a fresh filter for each note, so no note inherits phase or filter
    // state from the previous one.
    Oscillator osc(shape);
    Oscillator second(Oscillator::Shape::Sine);
    Filter soften(Filter::Mode::LowPass);
    // Each note runs to the end of the buffer and is added in, so the tails of earlier notes
    // overlap later ones.
    for (std::size_t i = static_cast<std::size_t>(start * RATE); i < s.samples.size(); ++i) {
      double t = static_cast<double>(i) / RATE - start;
      double v = osc.next(hz, RATE) + harmonic * second.next(hz * 2, RATE);
      v = soften.process(v, 5000, 0.7, RATE);
      s.samples[i] += static_cast<float>(v * hitEnvelope(t, 0.004, decay));
    }
  }
  finishOneShot(s, peak);
  return s;
}

// Bell strokes: inharmonic partials with long decays.
Sound bell(Settings& p) {
  std::vector<double> notes = p.list("notes", "84", 20, 120);
  double step = p.num("step", 0.12, 0.01, 2);
  double decay = p.num("decay", 1.2, 0.05, 6);
  double peak = p.num("peak", 0.6, 0.05, 1);
  // One default note gives 0 + 1.2 + 0.05 = 1.25 s.
  Sound s = mono(step * static_cast<double>(notes.size() - 1) + decay + 0.05);
  // Each row is {frequency ratio, level}. The decay is divided by the ratio, so with decay 1.2 the
  // 2.76 partial decays over about 0.435 s.
  const double partials[][2] = {{1.0, 1.0}, {2.76, 0.45}, {5.4, 0.25}, {8.93, 0.12}};
  for (std::size_t n = 0; n < notes.size(); ++n) {
    double start = step * static_cast<double>(n);
    double hz = midiToHz(notes[n]);
    for (std::size_t i = static_cast<std::size_t>(start * RATE); i < s.samples.size(); ++i) {
      double t = static_cast<double>(i) / RATE - start;
      double v = 0.0;
      for (const auto& partial : partials)
        v += partial[1] * std::sin(2 * PI * hz * partial[0] * t) * hitEnvelope(t, 0.002, decay / partial[0]);
      s.samples[i] += static_cast<float>(v);
    }
  }
  finishOneShot(s, peak);
  return s;
}

// A tone sliding from f0 to f1 (shots, zaps, chargers), with some noise.
Sound sweep(Settings& p) {
  double f0 = p.num("f0", 1600, 20, 15000);
  double f1 = p.num("f1", 200, 20, 15000);
  double length = p.num("length", 0.25, 0.01, 5);
  double noiseLevel = p.num("noise", 0.2, 0, 2);
  double attack = p.num("attack", 0.002, 0.0005, 5);
  double cutoff = p.num("cutoff", 6000, 100, 15000);
  double peak = p.num("peak", 0.7, 0.05, 1);
  std::string wave = p.text("wave", "square");
  Random random(static_cast<unsigned>(p.num("seed", 3, 0, 1e9)));
  // Any wave other than "saw" or "sine" gives a square, with no error, unlike blips.
  Oscillator osc(wave == "saw"    ? Oscillator::Shape::Saw
                 : wave == "sine" ? Oscillator::Shape::Sine
                                  : Oscillator::Shape::Square);
  Filter f(Filter::Mode::LowPass);
  return oneShot(length + 0.02, peak, [&](double t) {
    // k stops at 1, so the 0.02 s tail holds f1 instead of gliding past it.
    double k = std::min(1.0, t / length);
    // The glide is exponential. With the defaults, at t = 0.125 s the pitch is 1600 * sqrt(0.125)
    // ≈ 566 Hz.
    double hz = f0 * std::pow(f1 / f0, k);
    double v = osc.next(hz, RATE) + noiseLevel * random.noise() * std::exp(-t * 30);
    v = f.process(v, cutoff, 0.9, RATE);
    // When the attack exceeds half the length, a pad shape is used in place of the hit shape.
    double env =
        attack > length * 0.5 ? padEnvelope(t, attack, length * 0.3, length) : hitEnvelope(t, attack, length);
    return v * env;
  });
}

// A gun report: a noise crack over a falling thump.
Sound gun(Settings& p) {
  double length = p.num("length", 0.3, 0.05, 3);
  double body = p.num("body", 140, 30, 1000);
  double bright = p.num("bright", 6000, 200, 15000);
  double peak = p.num("peak", 0.8, 0.05, 1);
  Random random(static_cast<unsigned>(p.num("seed", 5, 0, 1e9)));
  Filter f(Filter::Mode::LowPass);
  // The phase is accumulated because the thump's frequency changes, which keeps the sine
  // continuous as the pitch falls.
  double phase = 0.0;
  return oneShot(length + 0.02, peak, [&](double t) {
    // With the defaults the cutoff starts at 6600 Hz and falls toward 600.
    double cutoff = 600 + bright * std::exp(-t * 25);
    double crack = f.process(random.noise(), cutoff, 0.8, RATE) * hitEnvelope(t, 0.0005, length * 0.6);
    // The frequency falls from 1.4 * body toward 0.4 * body: 196 Hz to 56 Hz at the default of
    // 140.
    phase += (body * 0.4 + body * std::exp(-t * 35)) / RATE;
    double thump = std::sin(2 * PI * phase) * hitEnvelope(t, 0.001, length * 0.5);
    return crack + 0.8 * thump;
  });
}

// An impact: a band of noise around `freq`, a metallic ring and a low thud.
Sound hit(Settings& p) {
  double hz = p.num("freq", 900, 50, 12000);
  double length = p.num("length", 0.35, 0.02, 4);
  double metal = p.num("metal", 0.4, 0, 2);
  double thud = p.num("thud", 0.6, 0, 2);
  double peak = p.num("peak", 0.8, 0.05, 1);
  Random random(static_cast<unsigned>(p.num("seed", 7, 0, 1e9)));
  Filter band(Filter::Mode::BandPass);
  // Frequency ratios of the ring partials; each decays over length / r, so higher ones die sooner.
  const double ring[] = {1.0, 1.47, 2.09, 2.56};
  return oneShot(length + 0.02, peak, [&](double t) {
    double v = band.process(random.noise(), hz, 3.0, RATE) * 2.0 * hitEnvelope(t, 0.0005, length * 0.4);
    for (double r : ring)
      v += metal * 0.3 * std::sin(2 * PI * hz * r * t) * hitEnvelope(t, 0.001, length / r);
    // The thud pitch starts at 115 Hz and falls toward 55. It is put straight into sin(2π f t)
    // rather than through an accumulated phase as in gun.
    v += thud * std::sin(2 * PI * (55 + 60 * std::exp(-t * 40)) * t) * hitEnvelope(t, 0.001, length * 0.5);
    return v;
  });
}

// An explosion: rumbling brown noise whose brightness falls, a sub boom and
// crackle.
Sound explosion(Settings& p) {
  double length = p.num("length", 2.0, 0.2, 8);
  double size = p.num("size", 1.0, 0.2, 3);
  double peak = p.num("peak", 0.9, 0.05, 1);
  Random random(static_cast<unsigned>(p.num("seed", 11, 0, 1e9)));
  Filter f(Filter::Mode::LowPass);
  Filter crackle(Filter::Mode::HighPass);
  double brown = 0.0;
  double phase = 0.0;
  return oneShot(length + 0.05, peak, [&](double t) {
    // A leaky sum of white noise; the 0.995 feedback keeps it bounded while it stresses low
    // frequencies.
    brown = 0.995 * brown + 0.1 * random.noise();
    // With size 1 the cutoff starts at 3650 Hz; a larger size raises the start and slows the fall.
    double cutoff = 150 + 3500 * size * std::exp(-t * 3.5 / size);
    double rumble = f.process(brown, cutoff, 0.7, RATE) * hitEnvelope(t, 0.004, length);
    // The boom starts at 85 Hz and settles toward 35.
    phase += (35 + 50 * std::exp(-t * 8)) / RATE;
    double boom = std::sin(2 * PI * phase) * hitEnvelope(t, 0.003, length * 0.45) * size;
    // The chance per sample is 0.004 at the start, about 176 sparks a second at 44100 Hz. uniform
    // is drawn before noise, so reordering these calls changes the sound for the same seed.
    double sparks = random.uniform() < 0.004 * std::exp(-t * 3) ? random.noise() : 0.0;
    double crack = crackle.process(sparks, 2500, 0.7, RATE);
    return 3.0 * rumble + 0.7 * boom + 0.8 * crack;
  });
}

// Air moving: noise through a band that slides from f0 to f1.
Sound whoosh(Settings& p) {
  double length = p.num("length", 0.5, 0.05, 5);
  double f0 = p.num("f0", 400, 50, 12000);
  double f1 = p.num("f1", 3000, 50, 12000);
  double tone = p.num("tone", 0, 0, 1);
  double peak = p.num("peak", 0.6, 0.05, 1);
  Random random(static_cast<unsigned>(p.num("seed", 13, 0, 1e9)));
  Filter band(Filter::Mode::BandPass);
  Oscillator osc(Oscillator::Shape::Saw);
  Filter soften(Filter::Mode::LowPass);
  // No tail is added, because sin(π k) is zero at both ends.
  return oneShot(length, peak, [&](double t) {
    double k = t / length;
    double hz = f0 * std::pow(f1 / f0, k);
    double v = band.process(random.noise(), hz, 2.5, RATE);
    // A saw two octaves below the band, low-passed at the band's centre; at the default tone of 0
    // it is silent.
    v += tone * soften.process(osc.next(hz / 4, RATE), hz, 0.7, RATE) * 0.3;
    return v * std::sin(PI * k);
  });
}

// Several clicks in a row (a turning wheel, a counter).
Sound ratchet(Settings& p) {
  // The count is truncated, so 6.9 gives 6 clicks.
  int count = static_cast<int>(p.num("count", 6, 1, 64));
  double spacing = p.num("spacing", 0.05, 0.005, 1);
  double hz = p.num("freq", 2500, 100, 12000);
  double peak = p.num("peak", 0.6, 0.05, 1);
  // The defaults give 6 * 0.05 + 0.05 = 0.35 s.
  Sound s = mono(spacing * count + 0.05);
  for (int n = 0; n < count; ++n) {
    double start = spacing * n;
    // Alternates 0.6 and 1.0, so every second click is louder.
    double level = 0.6 + 0.4 * (n % 2);
    for (std::size_t i = static_cast<std::size_t>(start * RATE); i < s.samples.size(); ++i) {
      double t = static_cast<double>(i) / RATE - start;
      s.samples[i] += static_cast<float>(level * std::sin(2 * PI * hz * t) * hitEnvelope(t, 0.0005, 0.02));
    }
  }
  finishOneShot(s, peak);
  return s;
}

// The buggy's engine: firing pulses at `freq` over a low saw, with a
// mechanical rattle; a seamless loop.
Sound engine(Settings& p) {
  double hz = p.num("freq", 48, 10, 400);
  double length = p.num("length", 2.0, 0.2, 10);
  double rough = p.num("rough", 0.35, 0, 1);
  double peak = p.num("peak", 0.7, 0.05, 1);
  Random random(static_cast<unsigned>(p.num("seed", 17, 0, 1e9)));
  const double overlap = 0.15;
  Oscillator saw(Oscillator::Shape::Saw);
  Oscillator square(Oscillator::Shape::Square);
  Filter body(Filter::Mode::LowPass);
  Filter rattle(Filter::Mode::BandPass);
  return seamlessLoop(length, overlap, peak, [&](double t) {
    // Raising the cosine to the sixth power leaves one narrow peak per cycle of hz, near zero in
    // between.
    double firing = std::pow(0.5 + 0.5 * std::cos(2 * PI * hz * t), 6.0); // a pulse per firing
    // A second oscillator at half the pitch; the body filter sits at nine times the pitch, 432 Hz
    // at the default of 48.
    double tone = body.process(saw.next(hz, RATE) + 0.5 * square.next(hz * 0.5, RATE), hz * 9, 1.2, RATE);
    double noise = rattle.process(random.noise(), 900, 1.2, RATE) * firing;
    return tone * (0.6 + 0.4 * firing) + rough * 1.5 * noise;
  });
}

// A steady hum or beam: detuned saws under a slowly moving filter; a loop.
Sound hum(Settings& p) {
  double hz = p.num("freq", 110, 20, 4000);
  double length = p.num("length", 2.0, 0.2, 10);
  double detune = p.num("detune", 0.01, 0, 0.2);
  double cutoff = p.num("cutoff", 1200, 100, 15000);
  double peak = p.num("peak", 0.6, 0.05, 1);
  const double overlap = 0.2;
  Oscillator a(Oscillator::Shape::Saw);
  Oscillator b(Oscillator::Shape::Saw, 0.3);
  Oscillator c(Oscillator::Shape::Saw, 0.6);
  Filter f(Filter::Mode::LowPass);
  return seamlessLoop(length, overlap, peak, [&](double t) {
    double v = a.next(hz, RATE) + b.next(hz * (1 + detune), RATE) + c.next(hz * (1 - detune), RATE);
    // The cutoff swings between 0.5 and 1.0 times `cutoff` (600 to 1200 Hz by default) in exactly
    // two cycles per length, so it is back at its start when the loop wraps.
    double moving = cutoff * (0.75 + 0.25 * std::sin(2 * PI * t * 2.0 / length));
    return f.process(v, moving, 2.0, RATE);
  });
}

// Wheels through water or mud: bubbling noise; a loop.
Sound splash(Settings& p) {
  double length = p.num("length", 2.0, 0.2, 10);
  double hz = p.num("freq", 700, 50, 8000);
  double bubbles = p.num("bubbles", 12, 0, 100);
  double peak = p.num("peak", 0.6, 0.05, 1);
  Random random(static_cast<unsigned>(p.num("seed", 19, 0, 1e9)));
  const double overlap = 0.2;
  Filter band(Filter::Mode::BandPass);
  Filter low(Filter::Mode::LowPass);
  double bubbleHz = 0.0;
  // An age of 1.0 makes exp(-40) near silence, and bubbleHz 0 gives sin 0, so nothing bubbles
  // until the first one triggers.
  double bubbleAge = 1.0;
  return seamlessLoop(length, overlap, peak, [&](double t) {
    // A chance of bubbles / RATE per sample averages `bubbles` bubbles a second: about 12 by
    // default.
    if (random.uniform() < bubbles / RATE) {
      bubbleHz = hz * random.range(0.6, 2.2);
      bubbleAge = 0.0;
    }
    bubbleAge += 1.0 / RATE;
    // Each bubble's pitch rises with its age, while exp(-40 · age) halves it roughly every 17 ms.
    double bubble = std::sin(2 * PI * bubbleHz * (1 + 2 * bubbleAge) * bubbleAge) * std::exp(-bubbleAge * 40);
    // The wash centre swings ±30% in three whole cycles per length, which lines it up with the
    // loop length.
    double wash = band.process(random.noise(), hz * (1 + 0.3 * std::sin(2 * PI * t * 3 / length)), 1.5, RATE);
    return low.process(wash + 0.5 * bubble, 5000, 0.7, RATE);
  });
}

// Speech-like babble: syllables of a buzzing voice through two vowel
// formants, with a pitch contour that carries the mood.
Sound voice(Settings& p) {
  double pitch = p.num("pitch", 160, 60, 600);
  int syllables = static_cast<int>(p.num("syllables", 6, 1, 64));
  double speed = p.num("speed", 0.12, 0.04, 0.5);
  std::string mood = p.text("mood", "neutral");
  double peak = p.num("peak", 0.7, 0.05, 1);
  Random random(static_cast<unsigned>(p.num("seed", 23, 0, 1e9)));
  if (mood != "neutral" && mood != "happy" && mood != "angry")
    throw BadSetting{"mood must be neutral, happy or angry"};
  const double vowels[][2] = {{800, 1200}, {400, 2200}, {300, 2700}, {450, 800}, {350, 700}};
  // The defaults give 6 * 0.12 * 1.3 + 0.3 = 1.236 s. A syllable plus its gap can reach 1.9 *
  // speed, so late syllables may be cut off at the buffer end, which the bound on the inner loop
  // allows for.
  Sound s = mono(syllables * speed * 1.3 + 0.3);
  // These are shared across syllables, so oscillator and filter state carries from one syllable
  // into the next.
  Oscillator glottis(Oscillator::Shape::Saw);
  Filter f1(Filter::Mode::BandPass);
  Filter f2(Filter::Mode::BandPass);
  Filter body(Filter::Mode::LowPass);
  double t0 = 0.05;
  for (int n = 0; n < syllables; ++n) {
    // The mood changes how many random draws each syllable makes (happy skips the endHz draw,
    // angry skips the level draw), so one seed gives different syllables in different moods.
    double length = speed * random.range(0.7, 1.3) * (mood == "angry" ? 0.85 : 1.0);
    // % 5 keeps the index within the five vowels even if the product reaches 5.
    const double* vowel = vowels[static_cast<int>(random.uniform() * 5) % 5];
    // max(1, ...) avoids dividing by zero with one syllable, which then gets progress 0.
    double progress = static_cast<double>(n) / std::max(1, syllables - 1);
    double contour = mood == "happy"   ? 1.0 + 0.35 * progress
                     : mood == "angry" ? 1.15 + 0.1 * std::sin(n * 2.1)
                                       : 1.05 - 0.15 * progress;
    double startHz = pitch * contour * random.range(0.9, 1.12);
    double endHz = startHz * (mood == "happy" ? 1.12 : random.range(0.88, 1.02));
    double level = mood == "angry" ? 1.0 : random.range(0.7, 1.0);
    std::size_t first = static_cast<std::size_t>(t0 * RATE);
    std::size_t count = static_cast<std::size_t>(length * RATE);
    for (std::size_t i = 0; i < count && first + i < s.samples.size(); ++i) {
      double t = static_cast<double>(i) / RATE;
      double hz = startHz + (endHz - startHz) * t / length;
      double source = glottis.next(hz * (1 + 0.01 * std::sin(2 * PI * 6 * t)), RATE);
      double v = f1.process(source, vowel[0], 6, RATE) + 0.6 * f2.process(source, vowel[1], 9, RATE) +
                 0.15 * body.process(source, 400, 0.7, RATE);
      s.samples[first + i] += static_cast<float>(v * level * padEnvelope(t, 0.015, 0.035, length));
    }
    // A 25% chance of a gap of 0.6 * speed; otherwise the gap is 0.08 * speed.
    t0 += length + (random.uniform() < 0.25 ? speed * 0.6 : speed * 0.08); // now and then a word gap
  }
  finishOneShot(s, peak);
  return s;
}

// A warning: beeps alternating between notes.
Sound alarm(Settings& p) {
  std::vector<double> notes = p.list("notes", "81,76", 20, 120);
  int count = static_cast<int>(p.num("count", 4, 1, 32));
  double step = p.num("step", 0.14, 0.02, 2);
  double peak = p.num("peak", 0.55, 0.05, 1);
  Oscillator osc(Oscillator::Shape::Square);
  Filter soften(Filter::Mode::LowPass);
  return oneShot(step * count + 0.05, peak, [&](double t) {
    // n is clamped to count - 1 so that the 0.05 s tail stays inside the last beep. Notes cycle
    // with n % size, so the default 81,76 alternates.
    int n = std::min(count - 1, static_cast<int>(t / step));
    double local = t - n * step;
    double hz = midiToHz(notes[static_cast<std::size_t>(n) % notes.size()]);
    double v = soften.process(osc.next(hz, RATE), 2500, 0.7, RATE);
    // Each beep is shaped over 0.8 of its step, which leaves a short silence before the next.
    return v * padEnvelope(local, 0.005, 0.03, step * 0.8);
  });
}

// Maps settings onto a MusicComposer::Request. part is read before bars because the bars default
// depends on it: 2 for "intro", otherwise 4.
Sound music(Settings& p) {
  MusicComposer::Request request;
  request.style = p.text("style", "menu");
  request.part = p.text("part", "loop");
  request.variant = p.text("variant", "a");
  request.bars = static_cast<int>(p.num("bars", request.part == "intro" ? 2 : 4, 1, 16));
  request.seed = static_cast<unsigned>(p.num("seed", 1, 0, 1e9));
  Sound s;
  std::string error;
  // The composer's reason is rethrown as a BadSetting, so render prefixes it with the recipe's
  // line and file like any other setting error.
  if (!MusicComposer::compose(request, s, error))
    throw BadSetting{error};
  return s;
}

using Renderer = std::function<Sound(Settings&)>;

// Built once, on first use. std::map keeps the kind names sorted, which also sets the order
// kinds() returns.
const std::map<std::string, Renderer>& renderers() {
  static const std::map<std::string, Renderer> table = {
      {"click", click},         {"blips", blips},   {"bell", bell},
      {"sweep", sweep},         {"gun", gun},       {"hit", hit},
      {"explosion", explosion}, {"whoosh", whoosh}, {"ratchet", ratchet},
      {"engine", engine},       {"hum", hum},       {"splash", splash},
      {"voice", voice},         {"alarm", alarm},   {"music", music},
  };
  return table;
}

} // namespace

// out is cleared first, but on a failure it keeps the recipes of earlier lines. number counts
// every line, blank ones included, so messages match the text.
bool parse(const std::string& text, std::vector<Recipe>& out, std::string& error) {
  out.clear();
  std::stringstream in(text);
  std::string line;
  int number = 0;
  std::set<std::string> files;
  while (std::getline(in, line)) {
    ++number;
    // Everything from # on is dropped, so a value cannot contain #.
    if (std::size_t hash = line.find('#'); hash != std::string::npos)
      line.erase(hash);
    std::stringstream words(line);
    Recipe r;
    r.line = number;
    // A blank or comment-only line yields no word and is skipped.
    if (!(words >> r.file))
      continue;
    if (!(words >> r.kind)) {
      error = "line " + std::to_string(number) + ": " + r.file + " has no kind";
      return false;
    }
    if (!renderers().count(r.kind)) {
      error = "line " + std::to_string(number) + ": unknown kind \"" + r.kind + "\"";
      return false;
    }
    // r.file is non-empty here, so front() is valid. Any "..", even inside a name such as "a..b",
    // is rejected.
    if (r.file.find("..") != std::string::npos || r.file.front() == '/') {
      error = "line " + std::to_string(number) + ": " + r.file + " must stay inside the output folder";
      return false;
    }
    // Duplicates are compared as exact text, so "a.wav" and "./a.wav" both pass.
    if (!files.insert(r.file).second) {
      error = "line " + std::to_string(number) + ": " + r.file + " is listed twice";
      return false;
    }
    std::string setting;
    while (words >> setting) {
      std::size_t eq = setting.find('=');
      // "=5" is rejected. "key=" is accepted with an empty value, which num then rejects as not a
      // number while text returns it as it is.
      if (eq == std::string::npos || eq == 0) {
        error = "line " + std::to_string(number) + ": \"" + setting + "\" is not key=value";
        return false;
      }
      // A key repeated on one line keeps its last value.
      r.settings[setting.substr(0, eq)] = setting.substr(eq + 1);
    }
    out.push_back(std::move(r));
  }
  return true;
}

bool render(const Recipe& recipe, Sound& out, std::string& error) {
  // The kind is checked again here for recipes that did not come from parse.
  auto it = renderers().find(recipe.kind);
  if (it == renderers().end()) {
    error = "unknown kind \"" + recipe.kind + "\"";
    return false;
  }
  try {
    Settings settings(recipe);
    // out is assigned before checkAllUsed. If an unknown key then throws, out already holds the
    // sound even though false is returned.
    out = it->second(settings);
    settings.checkAllUsed();
  } catch (const BadSetting& bad) {
    error = "line " + std::to_string(recipe.line) + " (" + recipe.file + "): " + bad.message;
    return false;
  }
  return true;
}

// Names come back in the table's sorted order.
std::vector<std::string> kinds() {
  std::vector<std::string> names;
  for (const auto& [name, renderer] : renderers())
    names.push_back(name);
  return names;
}

} // namespace synth::SoundRecipes
